// MIDI through a real JACK server (JACK_DEFAULT_SERVER, started by
// script/bench) into the real mixer window, its serial line a pseudo-terminal
// whose far end is read at the line's rate (115200 baud, 11,520 bytes a
// second) and decoded by the virtual board's model. The fader box is an
// RtMidi client in a process of its own (velquor_bench_midi_peer, beside
// this program), as a user's fader box or another program is:
//   - latency: a fader message sent by the box to the first byte on the line
//     (median, 99th percentile and the quartiles over many single messages),
//     beside its floor: the same message reaching a second listening process
//     (an RtMidi input, no mixer behind it);
//   - sweeps: four faders at 200 messages a second each for 5 seconds; the
//     longest time the window's thread did not run its timers (blocked), the
//     lag of the board's final state behind the last message, and the bytes
//     on the line per second, each the median of three sweeps with their
//     range.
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
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/mix_demo.h"
#include "bench/peer_process.h"
#include "bench/quantile.h"
#include "board/board_model.h"
#include "board/read_pacer.h"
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
using velquor::bench::Quantile;
using namespace std::chrono_literals;

constexpr int kLatencySamples = 400;
constexpr int kSweeps = 3;
constexpr auto kSweepTime = 5s;
constexpr auto kSweepStep = 5ms;  // 200 messages a second per fader
constexpr int kSweepFaders = 4;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The far end of the line, read at the line's rate, every byte decoded.
class PacedBoard {
public:
  explicit PacedBoard(int Master) : FMaster(Master), FThread([this] { Run(); }) {}
  ~PacedBoard() {
    FStop = true;
    FThread.join();
  }
  // When the first byte after Since arrived (none yet: nullopt).
  std::optional<Clock::time_point> FirstByteAfter(Clock::time_point Since) {
    std::lock_guard<std::mutex> lock(FLock);
    if (FLastByte < Since) return std::nullopt;
    return FFirstSince;
  }
  void Mark() {
    std::lock_guard<std::mutex> lock(FLock);
    FFirstSince = {};
    FMarked = true;
  }
  std::uint64_t Bytes() const { return FBytes; }
  // The coefficient of each of the first four gains as the board holds it.
  std::array<std::int32_t, 4> Gains(Clock::time_point& Changed) {
    std::lock_guard<std::mutex> lock(FLock);
    std::array<std::int32_t, 4> gains{};
    for (int i = 0; i < 4; ++i) {
      auto it = FModel.State().Coefficients.find(i);
      gains[i] = it == FModel.State().Coefficients.end() ? 0 : it->second;
    }
    Changed = FChanged;
    return gains;
  }

private:
  void Run() {
    TReadPacer pacer;
    char buffer[512];
    while (!FStop) {
      const auto now = Clock::now();
      const std::size_t allowance = pacer.Allowance(now);
      if (allowance == 0) {
        std::this_thread::sleep_for(pacer.UntilNextByte(now));
        continue;
      }
      pollfd fd{FMaster, POLLIN, 0};
      if (poll(&fd, 1, 2) <= 0 || !(fd.revents & POLLIN)) continue;
      const ssize_t got = read(FMaster, buffer, std::min(allowance, sizeof buffer));
      if (got <= 0) continue;
      const auto at = Clock::now();
      pacer.Spend(static_cast<std::size_t>(got));
      FBytes += static_cast<std::uint64_t>(got);
      std::lock_guard<std::mutex> lock(FLock);
      if (FMarked) {
        FFirstSince = at;
        FMarked = false;
      }
      FLastByte = at;
      const auto before = FModel.State().Coefficients;
      FModel.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      if (FModel.State().Coefficients != before) FChanged = at;
    }
  }

  int FMaster;
  std::atomic<bool> FStop{false};
  std::atomic<std::uint64_t> FBytes{0};
  std::mutex FLock;
  bool FMarked = false;
  Clock::time_point FFirstSince{};
  Clock::time_point FLastByte{};
  Clock::time_point FChanged{};
  TBoardModel FModel;
  std::thread FThread;
};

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

// Runs the window's events until Done() or Limit.
template <typename Done>
void RunUntil(Done done, Clock::duration Limit) {
  const auto until = Clock::now() + Limit;
  while (!done() && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
}

std::int32_t CoefficientAt(int position) { return CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(position))); }

// One sweep: a sender thread at 200 messages a second per fader for
// kSweepTime, while a 1 ms timer on the window's thread measures its longest
// gap (the longest block); then the time until the board holds the last
// positions. A lag of -1 when it never did.
struct TSweep {
  double LongestBlockMs = 0.0;
  double FinalLagMs = -1.0;
  double LineBytesPerSecond = 0.0;
};

TSweep Sweep(velquor::bench::TPeerProcess& Box, PacedBoard& Board) {
  std::atomic<bool> sweeping{true};
  Clock::time_point lastSent;
  std::array<int, kSweepFaders> last{};
  const std::uint64_t bytesBefore = Board.Bytes();
  const auto sweepStart = Clock::now();
  std::thread sender([&] {
    auto next = Clock::now();
    for (int step = 0; Clock::now() - sweepStart < kSweepTime; ++step) {
      for (int fader = 0; fader < kSweepFaders; ++fader) {
        // Triangle waves of different speeds over the whole travel.
        const int period = 200 + 50 * fader;
        const int phase = step % period;
        const int position = (phase < period / 2 ? phase : period - phase) * 1000 / (period / 2);
        last[fader] = std::clamp(position, 0, 1000);
        Box.WriteLine(Quietly(PitchBendBytes(fader + 1, FourteenBitOfPosition(last[fader]))));
      }
      lastSent = Clock::now();
      next += kSweepStep;
      std::this_thread::sleep_until(next);
    }
    sweeping = false;
  });
  QElapsedTimer ticks;
  ticks.start();
  qint64 previous = 0, longest = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = ticks.nsecsElapsed();
    if (previous) longest = std::max(longest, now - previous);
    previous = now;
  });
  probe.start();
  RunUntil([&] { return !sweeping.load(); }, kSweepTime + 5s);
  sender.join();
  const auto sweepEnd = lastSent;
  std::array<std::int32_t, 4> wanted{};
  for (int fader = 0; fader < kSweepFaders; ++fader) wanted[fader] = CoefficientAt(last[fader]);
  Clock::time_point changed;
  RunUntil([&] { return Board.Gains(changed) == wanted; }, 3s);
  probe.stop();
  TSweep figures;
  figures.LongestBlockMs = static_cast<double>(longest) / 1e6 - 1.0;
  if (Board.Gains(changed) == wanted) figures.FinalLagMs = Ms(changed - sweepEnd);
  figures.LineBytesPerSecond = static_cast<double>(Board.Bytes() - bytesBefore) /
                               std::chrono::duration<double>(sweepEnd - sweepStart).count();
  return figures;
}

// "<key> <median>", "<key>_min <least>" and "<key>_max <most>".
void PrintSpread(const std::string& Key, const std::vector<double>& Values) {
  std::printf("%s %.2f\n%s_min %.2f\n%s_max %.2f\n", Key.c_str(), Quantile(Values, 0.5), Key.c_str(),
              Quantile(Values, 0.0), Key.c_str(), Quantile(Values, 1.0));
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
  velquor::bench::TPeerProcess listener({PeerPath(), "receive", boxPort});
  if (boxPort.empty() || listener.ReadLine(10s) != "ready") {
    std::fprintf(stderr, "velquor_bench_midi: the fader box or its second listener did not start\n");
    return 1;
  }
  TMidiSetup setup;
  setup.Api = TMidiApi::Jack;
  setup.Input = boxPort;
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
    RunUntil([] { return false; }, 60ms);  // the round off the line
  }

  // The sweeps, each from a quiet line; their figures swing with what else
  // the machine does, so each is printed as the median of the sweeps and
  // their range.
  std::vector<double> blocks, lags, rates;
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    RunUntil([] { return false; }, 1s);
    const TSweep figures = Sweep(box, board);
    blocks.push_back(figures.LongestBlockMs);
    lags.push_back(figures.FinalLagMs);
    rates.push_back(figures.LineBytesPerSecond);
  }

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
  PrintSpread("sweep_longest_block_ms", blocks);
  PrintSpread("sweep_final_lag_ms", lags);
  PrintSpread("sweep_line_bytes_per_s", rates);
  std::printf("sweeps %d\n", kSweeps);
  std::printf("sweep_dropped_messages %llu\n", static_cast<unsigned long long>(window->Midi().DroppedMessages()));
  window.reset();
  ComClose();
  return 0;
}
