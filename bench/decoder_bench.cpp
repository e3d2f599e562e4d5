// The virtual board's decoder and board model on a 10 MB capture of mixed
// frames: codec frames, program loads, coefficient writes and mute frames,
// as the real link sends them. The capture is one session of the link (the
// start-up stream, mute and unmute, a reset, rounds at other positions)
// captured at the far end of a real pseudo-terminal, repeated to 10 MB. It
// is fed in 4 KiB pieces, as the board reads its line. Beside it, the floor:
// a memchr scan for every 1B of the same bytes in the same pieces. And
// velquor_board --decode of the capture saved as a file, once with its line
// per frame (to a file) and once with --json.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/bench_link.h"
#include "board/board_model.h"
#include "board/capture_decode.h"

namespace {

using namespace velquor::bench;

// Runs of each benchmark; the median is its figure (the pseudo-terminal's
// cost swings with what else the machine does).
constexpr int kRepetitions = 5;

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

void BM_BoardDecode(benchmark::State& State) {
  const std::string capture = Capture();
  const std::string_view bytes(capture);
  std::uint64_t frames = 0, errors = 0;
  for (auto _ : State) {
    TBoardModel board;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceBytes)
      board.Feed(bytes.substr(offset, std::min(kPieceBytes, bytes.size() - offset)));
    board.Finish();
    frames = board.State().CommandFrames + board.State().CodecFrames;
    errors = board.State().ErrorCount;
    benchmark::DoNotOptimize(frames);
  }
  if (capture.size() < kCaptureBytes || errors != 0 || frames == 0) State.SkipWithError("the capture did not decode");
  State.counters["frames"] = static_cast<double>(frames);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * capture.size()));
}
BENCHMARK(BM_BoardDecode)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// What any decoder must at least do: find every 1B.
void BM_MemchrFloor(benchmark::State& State) {
  const std::string capture = Capture();
  const std::string_view bytes(capture);
  std::uint64_t marks = 0;
  for (auto _ : State) {
    marks = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceBytes) {
      const char* at = bytes.data() + offset;
      const char* end = at + std::min(kPieceBytes, bytes.size() - offset);
      while ((at = static_cast<const char*>(std::memchr(at, 0x1B, static_cast<std::size_t>(end - at)))) != nullptr) {
        ++marks;
        ++at;
      }
    }
    benchmark::DoNotOptimize(marks);
  }
  State.counters["marks"] = static_cast<double>(marks);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * capture.size()));
}
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// velquor_board --decode FILE [--json] of the capture, its output to a file.
void DecodeFile(benchmark::State& State, bool Json) {
  const std::string capture = Capture();
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (!in || !out || !err) {
    State.SkipWithError("no temporary files");
    return;
  }
  std::fwrite(capture.data(), 1, capture.size(), in);
  std::fflush(in);
  const std::string path = "/proc/self/fd/" + std::to_string(fileno(in));
  TDecodeOptions options;
  options.Json = Json;
  int status = 0;
  for (auto _ : State) {
    std::rewind(out);
    status = DecodeCapture(path, options, out, err);
  }
  if (status != DecodeClean) State.SkipWithError("the capture did not decode");
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * capture.size()));
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
}

void BM_DecodeText(benchmark::State& State) { DecodeFile(State, false); }
void BM_DecodeJson(benchmark::State& State) { DecodeFile(State, true); }
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeJson)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
