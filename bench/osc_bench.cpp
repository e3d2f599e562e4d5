// OSC over loopback UDP into the real mixer window, its serial line a
// pseudo-terminal whose far end is read at the line's rate (11,520 bytes a
// second) and decoded by the virtual board's model (bench/paced_board.h):
//   - latency: a fader message to the first byte on the line (median, p99);
//   - feedback: a fader message from one peer to the last of 16 subscribers
//     hearing it (median, p99);
//   - a sweep: four faders at 200 messages a second each for 5 seconds; the
//     longest time the window's thread did not run its timers, the lag of the
//     board's final state behind the last message, the bytes on the line per
//     second;
//   - the pattern matcher: one address pattern of 60 '*' (and one of 256
//     characters) against every address of the table.
// Prints "<key> <value>" lines for script/bench.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "app/mix_demo.h"
#include "bench/fader_sweep.h"
#include "bench/paced_board.h"
#include "bench/quantile.h"
#include "mixer/gain_law.h"
#include "osc/osc_addresses.h"
#include "osc/osc_pattern.h"
#include "osc/osc_surface.h"
#include "serial/simple232.h"
#include "tests/osc/osc_bytes.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/startup_answerer.h"

namespace {

using velquor::bench::Clock;
using velquor::bench::Ms;
using velquor::bench::PacedBoard;
using velquor::bench::RunFaderSweep;
using velquor::bench::RunUntil;
using velquor::bench::TSweepFigures;
using velquor::bench::Quantile;
using namespace std::chrono_literals;
using velquor::test::OscFloat;
using velquor::test::OscInt;
using velquor::test::OscMessage;

constexpr int kLatencySamples = 200;
constexpr int kFeedbackSamples = 100;
constexpr int kSubscribers = 16;
constexpr int kMatchRounds = 200;

std::string FaderMessage(int Fader, int Position) {
  return OscMessage("/ch/" + std::to_string(Fader + 1) + "/fader", "f",
                    OscFloat(static_cast<float>(1000 - Position) / 1000.0F));
}

void SendTo(QUdpSocket& From, std::uint16_t Port, const std::string& Datagram) {
  From.writeDatagram(Datagram.data(), static_cast<qint64>(Datagram.size()), QHostAddress::LocalHost, Port);
}

// Microseconds for one pattern against every address, the median of rounds.
double MatchMicroseconds(const std::string& Pattern) {
  std::vector<double> times;
  std::size_t matched = 0;
  for (int round = 0; round < kMatchRounds; ++round) {
    const auto start = Clock::now();
    for (const TOscAddress& address : OscAddresses()) matched += OscPatternMatches(Pattern, address.Path);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  if (matched == static_cast<std::size_t>(-1)) std::printf("\n");  // keeps the loop from being dropped
  return Quantile(times, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velquor::test::PseudoTerminal line;
  velquor::test::ScopedPortTable table({line.DevicePath()});
  PacedBoard board(line.MasterFd());
  std::unique_ptr<TfrmMain> window;
  {
    velquor::test::TStartupAnswerer answerer;
    window = std::make_unique<TfrmMain>();
  }
  window->show();
  TOscSurface osc(window->Session());
  TOscSetup setup;
  setup.Port = 0;
  QString error;
  if (!osc.Start(setup, error)) {
    std::fprintf(stderr, "velquor_bench_osc: %s\n", error.toStdString().c_str());
    return 1;
  }
  const std::uint16_t port = osc.Port();
  QUdpSocket sender;
  sender.bind(QHostAddress::LocalHost, 0);
  RunUntil([] { return false; }, 1500ms);  // the start-up's bytes off the line

  // Latency: one message at a time, the line idle before each.
  std::vector<double> latencies;
  for (int sample = 0; sample < kLatencySamples; ++sample) {
    board.Mark();
    const auto sent = Clock::now();
    SendTo(sender, port, FaderMessage(0, sample % 2 ? 100 : 900));
    std::optional<Clock::time_point> first;
    RunUntil([&] { return (first = board.FirstByteAfter(sent)).has_value(); }, 2s);
    if (first) latencies.push_back(Ms(*first - sent));
    RunUntil([] { return false; }, 60ms);  // the round off the line
  }

  // Feedback: 16 subscribers on a thread of their own, each waiting for the fader's message.
  std::vector<std::unique_ptr<QUdpSocket>> subscribers;
  for (int index = 0; index < kSubscribers; ++index) {
    auto socket = std::make_unique<QUdpSocket>();
    socket->bind(QHostAddress::LocalHost, 0);
    SendTo(*socket, port, OscMessage("/subscribe"));
    subscribers.push_back(std::move(socket));
  }
  RunUntil([&] { return osc.Subscribers().All().size() == kSubscribers; }, 2s);
  RunUntil([] { return false; }, 200ms);
  for (auto& socket : subscribers)
    while (socket->hasPendingDatagrams()) socket->readDatagram(nullptr, 0);  // the whole mixer, at subscribing
  std::vector<double> feedback;
  for (int sample = 0; sample < kFeedbackSamples; ++sample) {
    const std::string expected = FaderMessage(1, sample % 2 ? 200 : 800);
    const auto sent = Clock::now();
    SendTo(sender, port, expected);
    int heard = 0;
    std::vector<bool> got(kSubscribers, false);
    RunUntil([&] {
      for (int index = 0; index < kSubscribers; ++index) {
        QUdpSocket& socket = *subscribers[static_cast<std::size_t>(index)];
        while (socket.hasPendingDatagrams()) {
          std::string datagram(static_cast<std::size_t>(std::max<qint64>(socket.pendingDatagramSize(), 0)), '\0');
          socket.readDatagram(datagram.data(), static_cast<qint64>(datagram.size()));
          if (datagram == expected && !got[static_cast<std::size_t>(index)]) {
            got[static_cast<std::size_t>(index)] = true;
            ++heard;
          }
        }
      }
      return heard == kSubscribers;
    }, 2s);
    if (heard == kSubscribers) feedback.push_back(Ms(Clock::now() - sent));
    RunUntil([] { return false; }, 60ms);
  }
  for (auto& socket : subscribers) SendTo(*socket, port, OscMessage("/unsubscribe"));

  // The sweep: a sender thread at 200 messages a second per fader, through
  // a socket of its own (the C library's, which any thread may use).
  const int sweepSocket = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const TSweepFigures sweep = RunFaderSweep(board, [&](int Fader, int Position) {
    const std::string datagram = FaderMessage(Fader, Position);
    sendto(sweepSocket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  });
  close(sweepSocket);

  std::printf("osc_latency_median_ms %.2f\n", Quantile(latencies, 0.5));
  std::printf("osc_latency_p99_ms %.2f\n", Quantile(latencies, 0.99));
  std::printf("osc_latency_samples %zu\n", latencies.size());
  std::printf("osc_feedback16_median_ms %.2f\n", Quantile(feedback, 0.5));
  std::printf("osc_feedback16_p99_ms %.2f\n", Quantile(feedback, 0.99));
  std::printf("osc_feedback16_samples %zu\n", feedback.size());
  std::printf("osc_sweep_longest_block_ms %.2f\n", sweep.LongestBlockMs);
  std::printf("osc_sweep_final_lag_ms %.1f\n", sweep.FinalLagMs);
  std::printf("osc_sweep_line_bytes_per_s %.0f\n", sweep.LineBytesPerSecond);
  std::printf("osc_match_60_stars_us %.2f\n", MatchMicroseconds("/" + std::string(60, '*')));
  std::printf("osc_match_256_characters_us %.2f\n", MatchMicroseconds("/" + std::string(255, '*')));
  window.reset();
  ComClose();
  return 0;
}
