// The stop notifier of the Qt programs: a stop signal reaches the event loop
// (through the descriptor on POSIX systems, the event on Windows) and is told
// once. A program of its own: the stop, once asked for, stays for the process.
#include "platform/stop_notifier.h"

#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

#include "platform/stop_signals.h"

namespace {

TEST(StopNotifierTest, AStopSignalIsNoticedByTheEventLoopOnce) {
  platform::TStopNotifier notifier;
  std::vector<int> told;
  QObject::connect(&notifier, &platform::TStopNotifier::Stopped, [&](int signal) { told.push_back(signal); });
  QTest::qWait(50);
  EXPECT_TRUE(told.empty()) << "told without a stop";
  std::raise(SIGINT);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 5000)) << "the stop was not noticed";
  std::raise(SIGINT);
  QTest::qWait(200);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], SIGINT);
  EXPECT_EQ(platform::StopSignal(), SIGINT);
}

}  // namespace
