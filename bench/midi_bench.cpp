// MIDI through a real JACK server (JACK_DEFAULT_SERVER, started by
// script/bench) into the real mixer window, its serial line a pseudo-terminal
// whose far end is read at the line's rate (115200 baud, 11,520 bytes a
// second) and decoded by the virtual board's model (bench/paced_board.h).
// The fader box is an RtMidi client in a process of its own
// (velquor_bench_midi_peer, beside this program), as a user's fader box or
// another program is, wired both ways as a real box is: the mixer's feedback
// (motor positions, lights, the LCD) goes to the box's input port.
//   - latency: a fader message sent by the box to the first byte on the line
//     (median, 99th percentile and the quartiles over many single messages),
//     beside its floor: the same message reaching a second listening process
//     (an RtMidi input, no mixer behind it); the pause before each message
//     has a random part of up to one JACK period, so that the messages fall
//     on every phase of the server's cycle, not on the one or two that a
//     fixed pause would keep hitting;
//   - sweeps (bench/fader_sweep.h): four faders at 200 messages a second
//     each for 5 seconds; the longest time the window's thread did not run
//     its timers (blocked), the lag of the board's final state behind the
//     last message, and the bytes on the line per second, each the median of
//     three sweeps with their range.
// Prints "<key> <value>" lines for script/bench.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/mix_demo.h"
#include "bench/fader_sweep.h"
#include "bench/paced_board.h"
#include "bench/peer_process.h"
#include "bench/quantile.h"
#include "midi/midi_message.h"
#include "midi/position_law.h"
#include "serial/simple232.h"
#include "tests/midi/fader_box.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/startup_answerer.h"

namespace {

using velquor::bench::Clock;
using velquor::bench::Ms;
using velquor::bench::PacedBoard;
using velquor::bench::PrintSweepSeries;
using velquor::bench::Quantile;
using velquor::bench::RunFaderSweeps;
using velquor::bench::RunUntil;
using velquor::bench::TSweepSeries;
using namespace std::chrono_literals;

constexpr int kLatencySamples = 400;
// The period of script/bench's server: 128 frames at 48 kHz.
constexpr auto kJackPeriod = std::chrono::microseconds(2667);
constexpr int kSweeps = 3;

std::string Hex(const std::string& Bytes) {
  std::string text;
  char byte[4];
  for (unsigned char c : Bytes) {
    std::snprintf(byte, sizeof byte, "%02x ", c);
    text += byte;
  }
  return text;
}

// The line that sends Bytes without a reply.
std::string Quietly(const std::string& Bytes) {
  std::string line(1, '-');
  line.append(Hex(Bytes));
  return line;
}

Clock::time_point AtNs(long long Ns) { return Clock::time_point(std::chrono::nanoseconds(Ns)); }

// velquor_bench_midi_peer, beside this program.
std::string PeerPath() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
  return path.substr(0, path.rfind('/') + 1) + "velquor_bench_midi_peer";
}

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
  velquor::bench::TPeerProcess box({PeerPath(), "send"});
  const std::string boxPort = box.ReadLine(10s).substr(5);
  const std::string motorsPort = box.ReadLine(10s).substr(7);
  velquor::bench::TPeerProcess listener({PeerPath(), "receive", boxPort});
  if (boxPort.empty() || motorsPort.empty() || listener.ReadLine(10s) != "ready") {
    std::fprintf(stderr, "velquor_bench_midi: the fader box or its second listener did not start\n");
    return 1;
  }
  TMidiSetup setup;
  setup.Api = TMidiApi::Jack;
  setup.Input = boxPort;
  setup.Output = motorsPort;
  QString error;
  if (!window->Midi().Connect(setup, error)) {
    std::fprintf(stderr, "velquor_bench_midi: %s\n", error.toStdString().c_str());
    return 1;
  }
  // The start-up's bytes off the line, and the connection in effect.
  const std::uint64_t received = window->Midi().ReceivedMessages();
  RunUntil([&] {
    box.WriteLine(Quietly(ControlChangeBytes(16, 119, 0)));
    RunUntil([] { return false; }, 20ms);
    return window->Midi().ReceivedMessages() > received;
  }, 10s);
  RunUntil([] { return false; }, 1500ms);
  while (!listener.ReadLine(0ms).empty()) {
  }

  // Latency: one message at a time, the line idle before each; the times at
  // which the box sent it and the second listener got it come after.
  std::vector<double> latencies, floors;
  std::mt19937 random(kLatencySamples);
  std::uniform_int_distribution<long long> phase(0, std::chrono::nanoseconds(kJackPeriod).count());
  for (int sample = 0; sample < kLatencySamples; ++sample) {
    board.Mark();
    const auto asked = Clock::now();
    box.WriteLine(Hex(PitchBendBytes(1, FourteenBitOfPosition(sample % 2 ? 100 : 900))));
    std::optional<Clock::time_point> first;
    RunUntil([&] { return (first = board.FirstByteAfter(asked)).has_value(); }, 2s);
    const std::optional<long long> sent = box.Read("sent", 1s);
    const std::optional<long long> got = listener.Read("got", 1s);
    if (first && sent) latencies.push_back(Ms(*first - AtNs(*sent)));
    if (got && sent) floors.push_back(Ms(AtNs(*got) - AtNs(*sent)));
    // The round off the line.
    RunUntil([] { return false; }, 60ms + std::chrono::nanoseconds(phase(random)));
  }

  // The sweeps, from the box: four faders at 200 messages a second each.
  const TSweepSeries sweeps = RunFaderSweeps(board, [&box](int Fader, int Position) {
    box.WriteLine(Quietly(PitchBendBytes(Fader + 1, FourteenBitOfPosition(Position))));
  }, kSweeps);

  std::printf("midi_latency_median_ms %.2f\n", Quantile(latencies, 0.5));
  std::printf("midi_latency_q1_ms %.2f\n", Quantile(latencies, 0.25));
  std::printf("midi_latency_q3_ms %.2f\n", Quantile(latencies, 0.75));
  std::printf("midi_latency_p99_ms %.2f\n", Quantile(latencies, 0.99));
  std::printf("midi_latency_min_ms %.2f\n", Quantile(latencies, 0.0));
  std::printf("midi_latency_samples %zu\n", latencies.size());
  std::printf("midi_floor_median_ms %.2f\n", Quantile(floors, 0.5));
  std::printf("midi_floor_p99_ms %.2f\n", Quantile(floors, 0.99));
  std::printf("midi_floor_samples %zu\n", floors.size());
  std::printf("midi_latency_p99_first_half_ms %.2f\n",
              Quantile(std::vector<double>(latencies.begin(), latencies.begin() + latencies.size() / 2), 0.99));
  std::printf("midi_latency_p99_second_half_ms %.2f\n",
              Quantile(std::vector<double>(latencies.begin() + latencies.size() / 2, latencies.end()), 0.99));
  PrintSweepSeries("", sweeps);
  std::printf("sweep_dropped_messages %llu\n", static_cast<unsigned long long>(window->Midi().DroppedMessages()));
  window.reset();
  ComClose();
  return 0;
}
