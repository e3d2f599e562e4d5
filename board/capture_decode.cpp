#include "board/capture_decode.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "board/board_model.h"
#include "board/board_report.h"
#include "board/board_scene.h"
#include "board/board_state_json.h"
#include "board/read_pacer.h"
#include "board/stream_bytes.h"
#include "board/trace_printer.h"
#include "board/vcd_file.h"
#include "platform/device_name.h"
#include "platform/unicode_names.h"
#include "velquor_version.h"

namespace {

constexpr std::size_t ReadChunk = 65536;
const std::string StandardInputName = "-";

// The capture as a message names it.
std::string ShownName(const std::string& Path) {
  return Path == StandardInputName ? "standard input" : platform::LegibleDevicePath(Path);
}

struct TFileCloser {
  void operator()(std::FILE* File) const {
    if (File != stdin) std::fclose(File);
  }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// Reads the next piece of In into Buffer, no more than the pacer allows.
std::size_t ReadPiece(std::FILE* In, char* Buffer, std::optional<TReadPacer>& Pacer) {
  std::size_t Want = ReadChunk;
  if (Pacer) {
    std::this_thread::sleep_for(Pacer->UntilNextByte(TReadPacer::TClock::now()));
    Want = std::min(Want, std::max<std::size_t>(1, Pacer->Allowance(TReadPacer::TClock::now())));
  }
  const std::size_t Got = std::fread(Buffer, 1, Want, In);
  if (Pacer) Pacer->Spend(Got);
  return Got;
}

// Standard input as the capture: its bytes as they are. Windows opens it in
// text mode, which would end the capture at the first 1A byte and turn each
// 0D 0A into 0A, bytes that any coefficient or program word may hold.
std::FILE* StandardInputAsBytes() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  return stdin;
}

}  // namespace

int DecodeCapture(const std::string& Path, const TDecodeOptions& Options, std::FILE* Out, std::FILE* Err) {
  TFilePtr In(Path == StandardInputName ? StandardInputAsBytes() : platform::OpenFileStream(Path, "rb"));
  if (!In) {
    std::fprintf(Err, "velquor_board: cannot read %s: %s\n", ShownName(Path).c_str(), std::strerror(errno));
    return DecodeUnreadable;
  }
  TBoardModel Model;
  // A person watching a terminal sees each frame as it is decoded; a file or
  // a pipe gets the lines in large writes.
  TTracePrinter Trace(Out, isatty(fileno(Out)) == 1);
  if (!Options.Json && !Options.Scene) Model.SetObserver(&Trace);
  std::optional<TReadPacer> Pacer;
  if (Options.Pace) Pacer.emplace();

  // The waveforms: a capture carries no times, so its bytes follow at the line's rate.
  std::unique_ptr<TVcdFile> Vcd;
  if (!Options.VcdPath.empty()) {
    Vcd = std::make_unique<TVcdFile>();
    QString Error;
    if (!Vcd->Open(QString::fromLocal8Bit(Options.VcdPath.c_str()),
                   [](std::uint64_t Offset) { return static_cast<double>(Offset) * LineByteNs; }, 0,
                   "the capture " + ShownName(Path) + ", timed at 115200 baud 8N1 (a capture holds no times)", Error)) {
      std::fprintf(Err, "velquor_board: %s\n", Error.toLocal8Bit().constData());
      return DecodeUnreadable;
    }
  }

  auto Buffer = std::make_unique<char[]>(ReadChunk);
  const auto Stopped = [&] { return Options.StopSignal ? Options.StopSignal() : 0; };
  const auto OutputFailed = [&](int Reason) {
    std::fprintf(Err, "velquor_board: cannot write to standard output: %s\n", std::strerror(Reason != 0 ? Reason : EIO));
    return DecodeUnreadable;
  };
  for (;;) {
    errno = 0;
    const std::size_t Got = ReadPiece(In.get(), Buffer.get(), Pacer);
    const bool Interrupted = std::ferror(In.get()) && errno == EINTR;
    if (Interrupted) std::clearerr(In.get());
    if (Got > 0) {
      Model.Feed(std::string_view(Buffer.get(), Got));
      if (Vcd) Vcd->Writer().Feed(std::string_view(Buffer.get(), Got));
    }
    if (std::ferror(Out)) return OutputFailed(errno);
    if (const int Signal = Stopped(); Signal != 0) {
      Trace.Flush();
      std::fprintf(Err, "velquor_board: stopped by signal %d; the lines above are what was decoded\n", Signal);
      return DecodeStoppedBase + Signal;
    }
    if (Got == 0 && !Interrupted) break;
  }
  if (std::ferror(In.get())) {
    std::fprintf(Err, "velquor_board: cannot read %s: %s\n", ShownName(Path).c_str(), std::strerror(errno));
    return DecodeUnreadable;
  }
  Model.Finish();
  Trace.Flush();
  if (Vcd) {
    QString Error;
    if (!Vcd->Commit(Error)) {
      std::fprintf(Err, "velquor_board: %s\n", Error.toLocal8Bit().constData());
      return DecodeUnreadable;
    }
  }

  if (Options.Json) {
    const QByteArray Json = BoardStateJsonText(Model.State());
    std::fwrite(Json.constData(), 1, static_cast<std::size_t>(Json.size()), Out);
  } else if (Options.Scene) {
    const std::string Header = std::string("velquor_board ") + VELQUOR_VERSION + ": the board's state after " + ShownName(Path);
    std::fputs(board_scene::SceneOfState(Model.State(), Header).c_str(), Out);
  } else {
    std::fputs("final state:\n", Out);
    std::fputs(board_report::StateReport(Model.State()).c_str(), Out);
  }
  errno = 0;
  if (std::fflush(Out) != 0 || std::ferror(Out)) return OutputFailed(errno);
  return Model.State().ErrorCount == 0 ? DecodeClean : DecodeHadErrors;
}
