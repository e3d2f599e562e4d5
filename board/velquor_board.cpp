// velquor_board: the board's side of the serial link, for running and testing
// the mixer without hardware. With no arguments it opens a pseudo-terminal,
// prints the device the mixer should open as its first line, and shows the
// board's state live in a window; --decode FILE decodes a saved capture
// instead, without a window.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "board/board_model.h"
#include "board/board_window.h"
#include "board/capture_decode.h"
#include "board/pty_host.h"
#include "board/trace_printer.h"

namespace {

constexpr int UsageError = 2;

struct TOptions {
  bool Trace = false;
  bool Pace = false;
  bool Json = false;
  QString DecodePath;  // empty: the live board
};

// Parses the command line without an application object, so that decoding a
// capture needs no display. Returns false with Exit set when the run ends here.
bool ParseArguments(int argc, char** argv, TOptions& Options, int& Exit) {
  QStringList Arguments;
  for (int i = 0; i < argc; ++i) Arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "The Velquor board's side of the serial link. Without options it opens a pseudo-terminal, prints the\n"
      "device the mixer should open as its first line, and shows the board's state in a window.");
  const QCommandLineOption Help = Parser.addHelpOption();
  const QCommandLineOption Trace("trace", "Print one line per decoded frame on standard output.");
  const QCommandLineOption Decode("decode", "Decode a saved capture (- for standard input) without a window.", "FILE");
  const QCommandLineOption Json("json", "With --decode: print only the final state, as one JSON object.");
  const QCommandLineOption Pace("pace", "Read no faster than 115200 baud 8N1 allows (11,520 bytes per second).");
  Parser.addOptions({Trace, Decode, Json, Pace});
  if (!Parser.parse(Arguments)) {
    std::fprintf(stderr, "velquor_board: %s\n", qPrintable(Parser.errorText()));
    Exit = UsageError;
    return false;
  }
  if (Parser.isSet(Help) || Parser.isSet("help-all")) {
    QCoreApplication App(argc, argv);  // names the program in the usage line
    std::fputs(qPrintable(Parser.helpText()), stdout);
    Exit = 0;
    return false;
  }
  if (!Parser.positionalArguments().isEmpty() || (Parser.isSet(Json) && !Parser.isSet(Decode))) {
    std::fprintf(stderr, "velquor_board: %s\n",
                 Parser.isSet(Json) && !Parser.isSet(Decode) ? "--json needs --decode FILE" : "unexpected arguments");
    Exit = UsageError;
    return false;
  }
  Options.Trace = Parser.isSet(Trace);
  Options.Pace = Parser.isSet(Pace);
  Options.Json = Parser.isSet(Json);
  Options.DecodePath = Parser.value(Decode);
  if (Parser.isSet(Decode) && Options.DecodePath.isEmpty()) {
    std::fprintf(stderr, "velquor_board: --decode needs a file name (- for standard input)\n");
    Exit = UsageError;
    return false;
  }
  return true;
}

int RunLiveBoard(int argc, char** argv, const TOptions& Options) {
  QApplication App(argc, argv);
  TPtyHost Host(Options.Pace);
  QString Error;
  if (!Host.Open(Error)) {
    std::fprintf(stderr, "velquor_board: %s\n", qPrintable(Error));
    return 1;
  }
  std::printf("%s\n", Host.DevicePath().c_str());
  std::fflush(stdout);

  TBoardModel Model;
  TTracePrinter Trace(stdout);
  if (Options.Trace) Model.SetObserver(&Trace);
  TBoardWindow Window(Model, QString::fromStdString(Host.DevicePath()));
  QObject::connect(&Host, &TPtyHost::Received, &Window, [&](const QByteArray& Bytes) {
    Model.Feed(std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
    Window.ScheduleRefresh();
  });
  Window.show();
  return App.exec();
}

}  // namespace

int main(int argc, char** argv) {
  TOptions Options;
  int Exit = 0;
  if (!ParseArguments(argc, argv, Options, Exit)) return Exit;
  if (!Options.DecodePath.isEmpty()) {
    TDecodeOptions Decode;
    Decode.Json = Options.Json;
    Decode.Pace = Options.Pace;
    return DecodeCapture(Options.DecodePath.toStdString(), Decode, stdout, stderr);
  }
  return RunLiveBoard(argc, argv, Options);
}
