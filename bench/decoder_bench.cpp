// The virtual board's decoder and board model on a 10 MB capture of mixed
// frames: codec frames, program loads, coefficient writes and mute frames,
// as the real link sends them. The capture is one session of the link (the
// start-up stream, mute and unmute, a reset, rounds at other positions)
// captured at the far end of a real pseudo-terminal, repeated to 10 MB. It
// is fed in 4 KiB pieces, as the board reads its line.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <string_view>

#include "bench/bench_link.h"
#include "board/board_model.h"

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
  SendProgram(processor);
  for (int round = 0; round < kStartupRounds; ++round) SendRound(processor, kFirstPosition + round * kPositionStep);
  processor.SetMute(true);
  processor.SetMute(false);
  SendProgram(processor);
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

}  // namespace
