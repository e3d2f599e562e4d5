// The fader benchmarks' common parts: running the window's events until a
// condition holds, and the sweep of four faders at 200 messages a second each
// (triangle waves of different speeds over the whole travel) sent by a
// thread of its own while the window's thread runs, with what it shows: the
// longest time that thread ran no timer, the lag of the board's final state
// behind the last message, and the bytes on the line per second. For the MIDI
// and the OSC benchmarks, which differ only in how a position is sent.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <functional>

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

}  // namespace velquor::bench
