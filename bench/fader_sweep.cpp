/*
 * Sweeps four faders from a sender thread while the calling thread runs Qt events, so one run
 * shows both how long that thread was held up and how far the board lagged. The sender leaves the
 * last position of each fader and the time of its last message. Once it has been joined, those
 * positions are turned into coefficients and the board's gains are awaited against them. A series
 * repeats this and prints the spread.
 */
#include "bench/fader_sweep.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

#include "bench/quantile.h"
#include "mixer/gain_law.h"

namespace velquor::bench {

namespace {

using namespace std::chrono_literals;

constexpr auto kStep = 5ms;  // 200 messages a second per fader
constexpr int kFaders = 4;

std::int32_t CoefficientAt(int Position) { return CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(Position))); }

// "<Key> <median>", "<Key>_min <least>" and "<Key>_max <most>".
void PrintSpread(const std::string& Key, const std::vector<double>& Values) {
  std::printf("%s %.2f\n%s_min %.2f\n%s_max %.2f\n", Key.c_str(), Quantile(Values, 0.5), Key.c_str(),
              Quantile(Values, 0.0), Key.c_str(), Quantile(Values, 1.0));
}

}  // namespace

TSweepFigures RunFaderSweep(PacedBoard& Board, const std::function<void(int Fader, int Position)>& Send,
                            Clock::duration Time) {
  std::atomic<bool> sweeping{true};
  Clock::time_point lastSent;
  std::array<int, kFaders> last{};
  const std::uint64_t bytesBefore = Board.Bytes();
  const auto start = Clock::now();
  std::thread sender([&] {
    auto next = Clock::now();
    for (int step = 0; Clock::now() - start < Time; ++step) {
      for (int fader = 0; fader < kFaders; ++fader) {
        // The periods are 200, 250, 300 and 350 steps, all even, so each half divides exactly and
        // the peak is 1000. Fader 0 at phase 50 gives 50 * 1000 / 100 = 500, at 100 gives 1000,
        // and at 150 is back at 500.
        const int period = 200 + 50 * fader;
        const int phase = step % period;
        const int position = (phase < period / 2 ? phase : period - phase) * 1000 / (period / 2);
        last[fader] = std::clamp(position, 0, 1000);
        Send(fader, last[fader]);
      }
      lastSent = Clock::now();
      // Deadlines are counted from the start, not from now, so a slow Send delays one step without
      // stretching the later ones.
      next += kStep;
      std::this_thread::sleep_until(next);
    }
    sweeping = false;
  });
  // The window's thread: a 1 ms timer whose longest gap is the longest block.
  QElapsedTimer ticks;
  ticks.start();
  qint64 previous = 0, longest = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = ticks.nsecsElapsed();
    // The first tick has no predecessor, so it only sets the mark.
    if (previous) longest = std::max(longest, now - previous);
    previous = now;
  });
  probe.start();
  RunUntil([&] { return !sweeping.load(); }, Time + 5s);
  // The join must come before last and lastSent are read, since the sender writes both without a
  // lock.
  sender.join();
  std::array<std::int32_t, 4> wanted{};
  for (int fader = 0; fader < kFaders; ++fader) wanted[fader] = CoefficientAt(last[fader]);
  Clock::time_point changed;
  RunUntil([&] { return Board.Gains(changed) == wanted; }, 3s);
  probe.stop();
  TSweepFigures figures;
  // A timer on time already leaves 1 ms between ticks, so a 4 ms gap counts as a 3 ms block.
  figures.LongestBlockMs = static_cast<double>(longest) / 1e6 - 1.0;
  if (Board.Gains(changed) == wanted) figures.FinalLagMs = Ms(changed - lastSent);
  figures.LineBytesPerSecond =
      static_cast<double>(Board.Bytes() - bytesBefore) / std::chrono::duration<double>(lastSent - start).count();
  return figures;
}

TSweepSeries RunFaderSweeps(PacedBoard& Board, const std::function<void(int Fader, int Position)>& Send, int Count) {
  TSweepSeries series;
  for (int sweep = 0; sweep < Count; ++sweep) {
    // The condition never holds, so events run for the whole second.
    RunUntil([] { return false; }, 1s);
    const TSweepFigures figures = RunFaderSweep(Board, Send);
    series.LongestBlocksMs.push_back(figures.LongestBlockMs);
    series.FinalLagsMs.push_back(figures.FinalLagMs);
    series.LineBytesPerSecond.push_back(figures.LineBytesPerSecond);
  }
  return series;
}

void PrintSweepSeries(const std::string& Prefix, const TSweepSeries& Series) {
  PrintSpread(Prefix + "sweep_longest_block_ms", Series.LongestBlocksMs);
  PrintSpread(Prefix + "sweep_final_lag_ms", Series.FinalLagsMs);
  PrintSpread(Prefix + "sweep_line_bytes_per_s", Series.LineBytesPerSecond);
  std::printf("%ssweeps %zu\n", Prefix.c_str(), Series.LongestBlocksMs.size());
}

}  // namespace velquor::bench
