// The fader benchmarks' common parts: running the window's events until a
// condition holds, and the sweep of four faders at 200 messages a second each
// (triangle waves of different speeds over the whole travel) sent by a
// thread of its own while the window's thread runs, with what it shows: the
// longest time that thread ran no timer, the lag of the board's final state
// behind the last message, and the bytes on the line per second; and several
// sweeps printed as their median and range, since these figures swing with
// what else the machine does. For the MIDI and the OSC benchmarks, which
// differ only in how a position is sent.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bench/paced_board.h"

namespace velquor::bench {

inline double Ms(Clock::duration Duration) { return std::chrono::duration<double, std::milli>(Duration).count(); }

// Runs the window's events until Done() or Limit.
template <typename TDone>
void RunUntil(TDone Done, Clock::duration Limit) {
  const auto until = Clock::now() + Limit;
  while (!Done() && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
}

struct TSweepFigures {
  double LongestBlockMs = 0.0;
  double FinalLagMs = -1.0;  // -1: the board never reached the last positions
  double LineBytesPerSecond = 0.0;
};

// Send(fader 0..3, position) runs on the sweep's own thread.
TSweepFigures RunFaderSweep(PacedBoard& Board, const std::function<void(int Fader, int Position)>& Send,
                            Clock::duration Time = std::chrono::seconds(5));

// The figures of several sweeps, one entry per sweep.
struct TSweepSeries {
  std::vector<double> LongestBlocksMs;
  std::vector<double> FinalLagsMs;
  std::vector<double> LineBytesPerSecond;
};

// Count sweeps, each after a second of quiet line.
TSweepSeries RunFaderSweeps(PacedBoard& Board, const std::function<void(int Fader, int Position)>& Send, int Count);

// "<Prefix>sweep_longest_block_ms", "<Prefix>sweep_final_lag_ms" and
// "<Prefix>sweep_line_bytes_per_s", each the median with "_min" and "_max"
// lines for its range, and "<Prefix>sweeps <count>".
void PrintSweepSeries(const std::string& Prefix, const TSweepSeries& Series);

}  // namespace velquor::bench
