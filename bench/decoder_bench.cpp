// The virtual board's decoder and board model on a 10 MB capture of mixed
// frames: codec frames, program loads, coefficient writes and mute frames,
// as the real link sends them. The capture is one session of the link (the
// start-up stream, mute and unmute, a reset, rounds at other positions)
// captured at the far end of a real pseudo-terminal, repeated to 10 MB. It
// is fed in 4 KiB pieces, as the board reads its line. Beside it, the floor:
// a memchr scan for every 1B of the same bytes in the same pieces. And
// velquor_board --decode of the capture saved as a file, once with its line
// per frame (to a file) and once with --json, and with --json --vcd (the
// waveforms written to a file) for what they cost. Each ratio (decoder to memchr,
// text to JSON) is measured by turns, in pairs (BM_Pair...).
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "bench/bench_link.h"
#include "bench/paired_ratio.h"
#include "board/board_model.h"
#include "board/capture_decode.h"

namespace {

using namespace velquor::bench;

// Runs of each benchmark; the median is its figure (the pseudo-terminal's
// cost swings with what else the machine does).
constexpr int kRepetitions = 5;
// Pairs of the interleaved ratios. The decoder and its floor take a few
// milliseconds each and do not suffer alike from what the host runs beside
// their core (bench/ratio_groups.h), so they take more pairs, of several runs
// a turn, for each group to be seen.
constexpr int kPairs = 15;
constexpr int kDecoderPairs = 61;
constexpr int kDecoderRunsPerTurn = 3;

constexpr std::size_t kCaptureBytes = 10 * 1024 * 1024;
constexpr std::size_t kPieceBytes = 4096;
// Slider positions of the session's rounds, a different gain each.
constexpr int kFirstPosition = 100;
constexpr int kPositionStep = 37;

// One session of the link, as the board receives it.
std::string CaptureSession() {
  TBenchLink link(true);
  TFPGAVelquor& processor = link.Processor;
  processor.InitCodecs();
  mixer::LoadMixerProgram(processor);
  for (int round = 0; round < kStartupRounds; ++round) SendRound(processor, kFirstPosition + round * kPositionStep);
  processor.SetMute(true);
  processor.SetMute(false);
  mixer::LoadMixerProgram(processor);
  return link.Port.Take();
}

std::string Capture() {
  const std::string session = CaptureSession();
  std::string capture;
  capture.reserve(kCaptureBytes + session.size());
  while (!session.empty() && capture.size() < kCaptureBytes) capture += session;
  return capture;
}

// Decodes the capture in the line's pieces; the frames it found.
std::uint64_t DecodeOnce(std::string_view bytes, std::uint64_t& errors) {
  TBoardModel board;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceBytes)
    board.Feed(bytes.substr(offset, std::min(kPieceBytes, bytes.size() - offset)));
  board.Finish();
  errors = board.State().ErrorCount;
  return board.State().CommandFrames + board.State().CodecFrames;
}

// What any decoder must at least do: find every 1B, in the same pieces.
std::uint64_t ScanOnce(std::string_view bytes) {
  std::uint64_t marks = 0;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceBytes) {
    const char* at = bytes.data() + offset;
    const char* end = at + std::min(kPieceBytes, bytes.size() - offset);
    while ((at = static_cast<const char*>(std::memchr(at, 0x1B, static_cast<std::size_t>(end - at)))) != nullptr) {
      ++marks;
      ++at;
    }
  }
  return marks;
}

void BM_BoardDecode(benchmark::State& State) {
  const std::string capture = Capture();
  std::uint64_t frames = 0, errors = 0;
  for (auto _ : State) {
    frames = DecodeOnce(capture, errors);
    benchmark::DoNotOptimize(frames);
  }
  if (capture.size() < kCaptureBytes || errors != 0 || frames == 0) State.SkipWithError("the capture did not decode");
  State.counters["frames"] = static_cast<double>(frames);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * capture.size()));
}
BENCHMARK(BM_BoardDecode)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

void BM_MemchrFloor(benchmark::State& State) {
  const std::string capture = Capture();
  std::uint64_t marks = 0;
  for (auto _ : State) {
    marks = ScanOnce(capture);
    benchmark::DoNotOptimize(marks);
  }
  State.counters["marks"] = static_cast<double>(marks);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * capture.size()));
}
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// The decoder and its floor by turns: the ratio that the target judges.
void BM_PairDecoderToMemchr(benchmark::State& State) {
  const std::string capture = Capture();
  std::uint64_t errors = 0, frames = 0, marks = 0;
  for (auto _ : State) {
    const TPairedRatio ratio = MeasurePaired([&] { frames = DecodeOnce(capture, errors); },
                                             [&] { marks = ScanOnce(capture); }, kDecoderPairs, kDecoderRunsPerTurn);
    benchmark::DoNotOptimize(marks);
    ReportPaired(State, ratio);
  }
  if (errors != 0 || frames == 0) State.SkipWithError("the capture did not decode");
}
BENCHMARK(BM_PairDecoderToMemchr)->Unit(benchmark::kMillisecond)->Iterations(1);

// The capture saved as a file, for velquor_board --decode FILE [--json],
// its output to a file.
class TCaptureFile {
public:
  TCaptureFile() : FIn(std::tmpfile()), FOut(std::tmpfile()), FErr(std::tmpfile()) {
    if (!FIn || !FOut || !FErr) return;
    const std::string capture = Capture();
    Bytes = capture.size();
    std::fwrite(capture.data(), 1, capture.size(), FIn);
    std::fflush(FIn);
    FPath = "/proc/self/fd/" + std::to_string(fileno(FIn));
  }
  ~TCaptureFile() {
    for (std::FILE* file : {FIn, FOut, FErr})
      if (file) std::fclose(file);
  }
  TCaptureFile(const TCaptureFile&) = delete;
  TCaptureFile& operator=(const TCaptureFile&) = delete;

  bool Ready() const { return !FPath.empty(); }
  // Decodes the file as velquor_board --decode does; its exit status.
  // With Vcd, --vcd writes the waveforms there too.
  int Decode(bool Json, const std::string& Vcd = {}) {
    std::rewind(FOut);
    TDecodeOptions options;
    options.Json = Json;
    options.VcdPath = Vcd;
    return DecodeCapture(FPath, options, FOut, FErr);
  }
  std::size_t Bytes = 0;

private:
  std::FILE* FIn;
  std::FILE* FOut;
  std::FILE* FErr;
  std::string FPath;
};

void DecodeFile(benchmark::State& State, bool Json) {
  TCaptureFile file;
  if (!file.Ready()) {
    State.SkipWithError("no temporary files");
    return;
  }
  int status = 0;
  for (auto _ : State) status = file.Decode(Json);
  if (status != DecodeClean) State.SkipWithError("the capture did not decode");
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * file.Bytes));
}

void BM_DecodeText(benchmark::State& State) { DecodeFile(State, false); }
void BM_DecodeJson(benchmark::State& State) { DecodeFile(State, true); }
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeJson)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Text and JSON by turns: the ratio that the target judges.
void BM_PairTextToJson(benchmark::State& State) {
  TCaptureFile file;
  if (!file.Ready()) {
    State.SkipWithError("no temporary files");
    return;
  }
  int text = DecodeClean, json = DecodeClean;
  for (auto _ : State)
    ReportPaired(State, MeasurePaired([&] { text = file.Decode(false); }, [&] { json = file.Decode(true); }, kPairs, 1));
  if (text != DecodeClean || json != DecodeClean) State.SkipWithError("the capture did not decode");
}
BENCHMARK(BM_PairTextToJson)->Unit(benchmark::kMillisecond)->Iterations(1);

// --decode FILE --json --vcd OUT.vcd against --json alone: what writing the
// waveforms costs (about a hundred bytes of dump per byte of the line).
std::string VcdPath() { return (std::filesystem::temp_directory_path() / ("velquor_bench_" + std::to_string(getpid()) + ".vcd")).string(); }

void BM_DecodeJsonVcd(benchmark::State& State) {
  TCaptureFile file;
  if (!file.Ready()) {
    State.SkipWithError("no temporary files");
    return;
  }
  const std::string vcd = VcdPath();
  int status = 0;
  for (auto _ : State) status = file.Decode(true, vcd);
  std::error_code ignored;
  const auto dump = std::filesystem::file_size(vcd, ignored);
  std::filesystem::remove(vcd, ignored);
  if (status != DecodeClean) State.SkipWithError("the capture did not decode");
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * file.Bytes));
  State.counters["dump_bytes_per_line_byte"] = static_cast<double>(dump) / static_cast<double>(file.Bytes);
}
BENCHMARK(BM_DecodeJsonVcd)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
