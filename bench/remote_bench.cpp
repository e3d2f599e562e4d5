// The web page's figures, on the mixer's real session and web surface, with
// COM1 a pseudo-terminal whose far end a thread reads as it comes, and the
// pages plain WebSocket clients on loopback (remote_page_client.h; a
// browser's own 16 ms batching of a drag is not part of these figures):
//   - a page's fader move to the first byte on the line (median, p99);
//   - a move on one page of 20 until the other 19 all have it (median, p99);
//   - the process's CPU time while 20 pages are open and nothing moves.
// Prints "<key> <value>" lines for script/bench.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/fader_sweep.h"
#include "bench/quantile.h"
#include "bench/remote_page_client.h"
#include "remote/remote_surface.h"
#include "remote/remote_token.h"
#include "session/mixer_session.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using velquor::bench::Clock;
using velquor::bench::Ms;
using velquor::bench::Quantile;
using velquor::bench::RunUntil;
using namespace std::chrono_literals;

constexpr int kSamples = 200;
constexpr int kPages = 20;
constexpr auto kIdleTime = 10s;

// The far end of the line: when each byte arrived.
class LineWatch {
public:
  explicit LineWatch(int Master) : FMaster(Master), FThread([this] { Run(); }) {}
  ~LineWatch() {
    FStop = true;
    FThread.join();
  }
  std::optional<Clock::time_point> FirstByteAfter(Clock::time_point Sent) {
    std::lock_guard lock(FLock);
    const auto found = std::find_if(FArrivals.begin(), FArrivals.end(), [&](auto t) { return t >= Sent; });
    if (found == FArrivals.end()) return std::nullopt;
    return *found;
  }
  void Forget() {
    std::lock_guard lock(FLock);
    FArrivals.clear();
  }

private:
  void Run() {
    char buffer[4096];
    while (!FStop) {
      pollfd p{FMaster, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      if (read(FMaster, buffer, sizeof buffer) > 0) {
        std::lock_guard lock(FLock);
        FArrivals.push_back(Clock::now());
      }
    }
  }
  int FMaster;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::vector<Clock::time_point> FArrivals;
  std::thread FThread;
};

// What one page last heard of fader 1, and when.
struct PageEar {
  std::mutex Lock;
  int Position = -1;
  Clock::time_point When;
  void Hear(const std::string& Text) {
    const std::size_t at = Text.find("\"faders\":[");
    if (at == std::string::npos) return;
    const int position = std::atoi(Text.c_str() + at + 10);
    std::lock_guard lock(Lock);
    if (position != Position) {
      Position = position;
      When = Clock::now();
    }
  }
  std::optional<Clock::time_point> HeardAt(int Wanted) {
    std::lock_guard lock(Lock);
    if (Position != Wanted) return std::nullopt;
    return When;
  }
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  velquor::test::PseudoTerminal line;
  velquor::test::ScopedPortTable table({line.DevicePath()});
  LineWatch watch(line.MasterFd());
  TMixerSession session;
  QString error;
  if (!session.Open(1, error)) {
    std::fprintf(stderr, "velquor_bench_remote: %s\n", error.toStdString().c_str());
    return 1;
  }
  session.RunStartup();
  TRemoteSurface surface(session);
  TRemoteEndpoint endpoint;
  endpoint.Port = 0;
  if (!surface.Start(endpoint, NewRemoteToken(), error)) {
    std::fprintf(stderr, "velquor_bench_remote: %s\n", error.toStdString().c_str());
    return 1;
  }
  const QUrl address(surface.PageAddress());
  const std::string token = QUrlQuery(address.fragment()).queryItemValue("token").toStdString();
  std::vector<std::unique_ptr<PageEar>> ears;
  std::vector<std::unique_ptr<TRemotePageClient>> pages;
  for (int i = 0; i < kPages; ++i) {
    ears.push_back(std::make_unique<PageEar>());
    PageEar* ear = ears.back().get();
    pages.push_back(std::make_unique<TRemotePageClient>(address.port(), token, [ear](const std::string& T) { ear->Hear(T); }));
    if (!pages.back()->Connected()) {
      std::fprintf(stderr, "velquor_bench_remote: page %d was not let in\n", i);
      return 1;
    }
  }
  RunUntil([&] { return surface.PageCount() == kPages; }, 10s);
  RunUntil([] { return false; }, 1500ms);  // the start-up off the line

  // A move to the first byte on the line, the line idle before each.
  std::vector<double> firstByte;
  for (int sample = 0; sample < kSamples; ++sample) {
    watch.Forget();
    const auto sent = Clock::now();
    pages[0]->Send("fader 0 " + std::to_string(sample % 2 ? 100 : 900));
    std::optional<Clock::time_point> first;
    RunUntil([&] { return (first = watch.FirstByteAfter(sent)).has_value(); }, 2s);
    if (first) firstByte.push_back(Ms(*first - sent));
    RunUntil([] { return false; }, 60ms);
  }

  // A move on one page until the 19 others all have it.
  std::vector<double> fanOut;
  for (int sample = 0; sample < kSamples; ++sample) {
    const int position = 300 + sample;  // a new position each time
    const auto sent = Clock::now();
    pages[0]->Send("fader 0 " + std::to_string(position));
    Clock::time_point last = sent;
    const bool all = [&] {
      for (int i = 1; i < kPages; ++i) {
        std::optional<Clock::time_point> heard;
        RunUntil([&] { return (heard = ears[i]->HeardAt(position)).has_value(); }, 2s);
        if (!heard) return false;
        last = std::max(last, *heard);
      }
      return true;
    }();
    if (all) fanOut.push_back(Ms(last - sent));
    RunUntil([] { return false; }, 40ms);
  }

  // Twenty pages open, nothing moving.
  const double cpuBefore = CpuSeconds();
  const auto idleStart = Clock::now();
  // A real wait of the event loop (RunUntil polls).
  QEventLoop idle;
  QTimer::singleShot(kIdleTime, &idle, &QEventLoop::quit);
  idle.exec();
  const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const double idlePercent = (CpuSeconds() - cpuBefore) / idleSeconds * 100.0;

  std::printf("remote_first_byte_median_ms %.2f\n", Quantile(firstByte, 0.5));
  std::printf("remote_first_byte_p99_ms %.2f\n", Quantile(firstByte, 0.99));
  std::printf("remote_first_byte_samples %zu\n", firstByte.size());
  std::printf("remote_fan_out_median_ms %.2f\n", Quantile(fanOut, 0.5));
  std::printf("remote_fan_out_p99_ms %.2f\n", Quantile(fanOut, 0.99));
  std::printf("remote_fan_out_samples %zu\n", fanOut.size());
  std::printf("remote_idle_cpu_percent %.3f\n", idlePercent);
  pages.clear();
  surface.Stop();
  return 0;
}
