// MIDI through a real JACK server (JACK_DEFAULT_SERVER, started by
// script/bench) into the real mixer window, its serial line a pseudo-terminal
// whose far end is read at the line's rate (115200 baud, 11,520 bytes a
// second) and decoded by the virtual board's model:
//   - latency: a fader message sent by an RtMidi fader box to the first byte
//     on the line (median and 99th percentile over many single messages);
//   - a sweep: four faders at 200 messages a second each for 5 seconds; the
//     longest time the window's thread did not run its timers (blocked), the
//     lag of the board's final state behind the last message, and the bytes
//     on the line per second.
// Prints "<key> <value>" lines for script/bench.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/mix_demo.h"
#include "bench/fader_sweep.h"
#include "bench/paced_board.h"
#include "bench/quantile.h"
#include "board/board_model.h"
#include "midi/midi_message.h"
#include "midi/position_law.h"
#include "mixer/gain_law.h"
#include "serial/simple232.h"
#include "tests/midi/fader_box.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/startup_answerer.h"

namespace {

using Clock = std::chrono::steady_clock;
using velquor::bench::Ms;
using velquor::bench::PacedBoard;
using velquor::bench::RunFaderSweep;
using velquor::bench::RunUntil;
using velquor::bench::TSweepFigures;
using velquor::bench::Quantile;
using namespace std::chrono_literals;

constexpr int kLatencySamples = 200;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (velquor::test::JackServer().empty()) {
    std::fprintf(stderr, "velquor_bench_midi: JACK_DEFAULT_SERVER names no server (script/bench starts one)\n");
    return 1;
  }
  velquor::test::PseudoTerminal line;
  velquor::test::ScopedPortTable table({line.DevicePath()});
  PacedBoard board(line.MasterFd());
  std::unique_ptr<TfrmMain> window;
  {
    velquor::test::TStartupAnswerer answerer;
    window = std::make_unique<TfrmMain>();
  }
  window->show();
  velquor::test::FaderBox box;
  TMidiSetup setup;
  setup.Api = TMidiApi::Jack;
  setup.Input = box.FadersPort();
  QString error;
  if (!window->Midi().Connect(setup, error)) {
    std::fprintf(stderr, "velquor_bench_midi: %s\n", error.toStdString().c_str());
    return 1;
  }
  // The start-up's bytes off the line, and the connection in effect.
  const std::uint64_t received = window->Midi().ReceivedMessages();
  RunUntil([&] {
    box.Send(ControlChangeBytes(16, 119, 0));
    RunUntil([] { return false; }, 20ms);
    return window->Midi().ReceivedMessages() > received;
  }, 10s);
  RunUntil([] { return false; }, 1500ms);

  // Latency: one message at a time, the line idle before each.
  std::vector<double> latencies;
  for (int sample = 0; sample < kLatencySamples; ++sample) {
    board.Mark();
    const auto sent = Clock::now();
    box.Send(PitchBendBytes(1, FourteenBitOfPosition(sample % 2 ? 100 : 900)));
    std::optional<Clock::time_point> first;
    RunUntil([&] { return (first = board.FirstByteAfter(sent)).has_value(); }, 2s);
    if (first) latencies.push_back(Ms(*first - sent));
    RunUntil([] { return false; }, 60ms);  // the round off the line
  }

  // The sweep: a sender thread at 200 messages a second per fader.
  const TSweepFigures sweep = RunFaderSweep(
      board, [&box](int Fader, int Position) { box.Send(PitchBendBytes(Fader + 1, FourteenBitOfPosition(Position))); });

  std::printf("midi_latency_median_ms %.2f\n", Quantile(latencies, 0.5));
  std::printf("midi_latency_p99_ms %.2f\n", Quantile(latencies, 0.99));
  std::printf("midi_latency_samples %zu\n", latencies.size());
  std::printf("sweep_longest_block_ms %.2f\n", sweep.LongestBlockMs);
  std::printf("sweep_final_lag_ms %.1f\n", sweep.FinalLagMs);
  std::printf("sweep_line_bytes_per_s %.0f\n", sweep.LineBytesPerSecond);
  std::printf("sweep_dropped_messages %llu\n", static_cast<unsigned long long>(window->Midi().DroppedMessages()));
  window.reset();
  ComClose();
  return 0;
}
