/*
 * Arms the quit timer before entering a local event loop, because exec() blocks until quit, then
 * reads the process's memory high-water mark.
 */
#include "bench/peak_report.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "tests/support/process_status.h"

namespace velquor::bench {

namespace {
constexpr int kSettleMs = 500;
}

int SettleAndPrintPeak() {
  QEventLoop loop;
  QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
  loop.exec();
  std::printf("peak_rss_kb %ld\n", velquor::faults::StatusKilobytes("VmHWM"));
  return 0;
}

}  // namespace velquor::bench
