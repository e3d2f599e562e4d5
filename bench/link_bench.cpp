// What the mixer spends in the processor for what goes on the wire, each to
// a real pseudo-terminal whose far end a thread drains:
//   BM_SliderRound    one coefficient round the way a slider key press makes
//                     it: setValue on a slider of the real TfrmMain, past the
//                     start-up guard (level, six labels, 12 writes, 24 frames,
//                     72 port writes). The headline round figure.
//   BM_LinkRound      the same 12 coefficient writes through TFPGAVelquor
//                     alone, with the gain law, and no window.
//   BM_StartupStream  the start-up stream's link part: both codec frames,
//                     the program frame and seven rounds. The headline
//                     start-up figure.
//   BM_LineFloor      what the kernel alone takes for a round: the same 72
//                     writes of the same sizes as plain write(2) calls on
//                     the device in the mixer's settings, without the
//                     serial layers above them. The round's floor.
//   BM_WindowStartup  the whole construction of TfrmMain, port dialog
//                     (answered with OK at once) and listing included.
// CPU time is that of the benchmark's own thread, so the drain is not in it.
#include <QCoreApplication>
#include <QSlider>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "mixer/coefficient_map.h"
#include "app/mix_demo.h"
#include "bench/bench_link.h"
#include "bench/paired_ratio.h"
#include "serial/simple232.h"
#include "tests/support/startup_answerer.h"

namespace {

using namespace velquor::bench;

// Runs of each benchmark; the median is its figure (the pseudo-terminal's
// cost swings with what else the machine does).
constexpr int kRepetitions = 5;
// The round and its floor are compared with each other: many short runs,
// interleaved by script/bench, so a swing in the machine's load weighs on
// both alike.
constexpr int kRoundRepetitions = 21;
constexpr double kRoundRunSeconds = 0.1;

// A clock far past the start-up guard, so every setValue passes it.
constexpr std::int64_t kFarPastStartup = 1000000;

// The thread's user and system CPU time since Start, per iteration, as the
// counters "user_us" and "sys_us": the round's own work against the
// kernel's part of it.
class TCpuSplit {
public:
  TCpuSplit() { getrusage(RUSAGE_THREAD, &FStart); }
  void Report(benchmark::State& State) const {
    rusage now{};
    getrusage(RUSAGE_THREAD, &now);
    const auto micros = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
    using benchmark::Counter;
    State.counters["user_us"] = Counter(micros(now.ru_utime) - micros(FStart.ru_utime), Counter::kAvgIterations);
    State.counters["sys_us"] = Counter(micros(now.ru_stime) - micros(FStart.ru_stime), Counter::kAvgIterations);
  }

private:
  rusage FStart{};
};

std::unique_ptr<TfrmMain> StartWindow(TfrmMain::TTickSource Clock) {
  velquor::test::TStartupAnswerer answerer;
  return std::make_unique<TfrmMain>(std::move(Clock));
}

void BM_SliderRound(benchmark::State& State) {
  TDrainedPort port;
  std::int64_t clock = 0;
  auto window = StartWindow([&clock] { return clock; });
  clock = kFarPastStartup;
  auto* slider = window->findChild<QSlider*>("tbCh1");
  const std::uint64_t before = port.SettledBytes();
  int position = kStartupPosition;
  const TCpuSplit split;
  for (auto _ : State) {
    position = position == kStartupPosition ? kStartupPosition + 1 : kStartupPosition;
    slider->setValue(position);
  }
  split.Report(State);
  if (port.SettledBytes() - before != State.iterations() * kRoundBytes) State.SkipWithError("rounds did not arrive");
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * kRoundBytes));
}
BENCHMARK(BM_SliderRound)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kRoundRunSeconds)
    ->Repetitions(kRoundRepetitions)
    ->ReportAggregatesOnly(true);

void BM_LinkRound(benchmark::State& State) {
  TBenchLink link;
  if (!link.Connected) State.SkipWithError("no port");
  const std::uint64_t before = link.Port.SettledBytes();
  const TCpuSplit split;
  for (auto _ : State) SendRound(link.Processor, kStartupPosition);
  split.Report(State);
  if (link.Port.SettledBytes() - before != State.iterations() * kRoundBytes)
    State.SkipWithError("rounds did not arrive");
}
BENCHMARK(BM_LinkRound)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kRoundRunSeconds)
    ->Repetitions(kRoundRepetitions)
    ->ReportAggregatesOnly(true);

// The floor's own device on a drained pseudo-terminal, in the settings the
// mixer's port has: raw 8N1 at 115200, no output processing, which a fresh
// terminal would do on every byte.
class TFloorLine {
public:
  TFloorLine() : FFd(open(FPort.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios raw{};
    if (FFd < 0 || tcgetattr(FFd, &raw) != 0) return;
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    FReady = tcsetattr(FFd, TCSANOW, &raw) == 0;
  }
  ~TFloorLine() {
    if (FFd >= 0) close(FFd);
  }
  TFloorLine(const TFloorLine&) = delete;
  TFloorLine& operator=(const TFloorLine&) = delete;
  bool Ready() const { return FReady; }
  // The 72 writes of a round; false when one failed.
  bool WriteRound() {
    // One coefficient write: start marker, value payload, end marker, start
    // marker, index payload, end marker.
    constexpr std::size_t kPieces[] = {2, 8, 2, 2, 8, 2};
    const char bytes[8] = {};
    bool written = true;
    for (int index = 0; index < kCoefficientCount; ++index)
      for (std::size_t piece : kPieces) written &= write(FFd, bytes, piece) == static_cast<ssize_t>(piece);
    return written;
  }

private:
  TDrainedPort FPort;
  int FFd;
  bool FReady = false;
};

void BM_LineFloor(benchmark::State& State) {
  TFloorLine line;
  if (!line.Ready()) State.SkipWithError("no device in the mixer's settings");
  bool written = true;
  const TCpuSplit split;
  for (auto _ : State) written &= line.WriteRound();
  split.Report(State);
  if (!written) State.SkipWithError("a write failed");
}
BENCHMARK(BM_LineFloor)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kRoundRunSeconds)
    ->Repetitions(kRoundRepetitions)
    ->ReportAggregatesOnly(true);

// The slider round and its floor by turns: the ratio that the target judges.
void BM_PairSliderToFloor(benchmark::State& State) {
  // The pseudo-terminal's cost swings from one moment to the next: many
  // short turns follow those swings closely, and the median of many pairs
  // stands still.
  constexpr int kPairs = 301;
  constexpr int kRoundsPerTurn = 25;
  TDrainedPort port;
  std::int64_t clock = 0;
  auto window = StartWindow([&clock] { return clock; });
  clock = kFarPastStartup;
  auto* slider = window->findChild<QSlider*>("tbCh1");
  TFloorLine line;
  if (!line.Ready()) State.SkipWithError("no device in the mixer's settings");
  int position = kStartupPosition;
  bool written = true;
  const std::uint64_t before = port.SettledBytes();
  std::uint64_t rounds = 0;
  for (auto _ : State)
    ReportPaired(State, MeasurePaired(
                            [&] {
                              position = position == kStartupPosition ? kStartupPosition + 1 : kStartupPosition;
                              slider->setValue(position);
                              ++rounds;
                            },
                            [&] { written &= line.WriteRound(); }, kPairs, kRoundsPerTurn));
  if (!written) State.SkipWithError("a write failed");
  if (port.SettledBytes() - before != rounds * kRoundBytes) State.SkipWithError("rounds did not arrive");
}
BENCHMARK(BM_PairSliderToFloor)->Unit(benchmark::kMicrosecond)->Iterations(1);

void BM_StartupStream(benchmark::State& State) {
  TBenchLink link;
  if (!link.Connected) State.SkipWithError("no port");
  const std::uint64_t before = link.Port.SettledBytes();
  for (auto _ : State) {
    link.Processor.InitCodecs();
    mixer::LoadMixerProgram(link.Processor);
    for (int round = 0; round < kStartupRounds; ++round) SendRound(link.Processor, kStartupPosition);
  }
  if (link.Port.SettledBytes() - before != State.iterations() * kStartupBytes)
    State.SkipWithError("the stream did not arrive");
}
BENCHMARK(BM_StartupStream)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

void BM_WindowStartup(benchmark::State& State) {
  TDrainedPort port;
  for (auto _ : State) {
    auto window = StartWindow(&TfrmMain::SteadyMilliseconds);
    State.PauseTiming();
    if (ComHandle == win32::kInvalidHandle) State.SkipWithError("the window opened no port");
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_WindowStartup)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
