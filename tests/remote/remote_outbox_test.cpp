// One page's outbox: everything in order to a page that reads, and a page
// that stops reading is dropped at the limit without the caller waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "remote/remote_outbox.h"

namespace {

using namespace std::chrono_literals;

TRemoteOutbox::TText Text(std::size_t Size, char Fill = 'x') {
  return std::make_shared<const std::string>(Size, Fill);
}

// A connection that takes each write after Release opens the gate.
struct TGatedConnection {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Open = false;
  bool Accept = true;
  std::vector<std::string> Written;
  int CloseCode = 0;
  int Entered = 0;  // writes begun

  bool Write(const std::string& Text) {
    std::unique_lock lock(Lock);
    ++Entered;
    Changed.notify_all();
    Changed.wait(lock, [this] { return Open; });
    Written.push_back(Text);
    Changed.notify_all();
    return Accept;
  }
  void CloseWith(int Code) {
    std::lock_guard lock(Lock);
    CloseCode = Code;
    Changed.notify_all();
  }
  void Release() {
    std::lock_guard lock(Lock);
    Open = true;
    Changed.notify_all();
  }
  template <typename F>
  bool WaitFor(F Holds) {
    std::unique_lock lock(Lock);
    return Changed.wait_for(lock, 10s, Holds);
  }
};


TEST(RemoteOutbox, WritesEverythingInOrderThenTheCloseFrame) {
  TGatedConnection connection;
  connection.Release();
  TRemoteOutbox outbox([&](const std::string& T) { return connection.Write(T); },
                       [&](int Code) { connection.CloseWith(Code); });
  for (char c = 'a'; c <= 'e'; ++c) EXPECT_TRUE(outbox.Push(Text(3, c)));
  outbox.Close(kCloseGoingAway);
  EXPECT_FALSE(outbox.Push(Text(3)));
  ASSERT_TRUE(connection.WaitFor([&] { return connection.CloseCode != 0; }));
  EXPECT_EQ(connection.Written, (std::vector<std::string>{"aaa", "bbb", "ccc", "ddd", "eee"}));
  EXPECT_EQ(connection.CloseCode, kCloseGoingAway);
}

TEST(RemoteOutbox, DropsAPageThatStopsReadingAtTheLimitWithoutWaiting) {
  TGatedConnection connection;  // the first write never returns until released
  TRemoteOutbox outbox([&](const std::string& T) { return connection.Write(T); },
                       [&](int Code) { connection.CloseWith(Code); });
  ASSERT_TRUE(outbox.Push(Text(1000)));
  ASSERT_TRUE(connection.WaitFor([&] { return connection.Entered == 1; }));
  const auto start = std::chrono::steady_clock::now();
  int taken = 1;
  while (outbox.Push(Text(1000))) ++taken;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // Push never waited on the stalled write
  // One message is in the stalled write; the rest filled the outbox to its limit.
  EXPECT_EQ(taken, static_cast<int>(kRemoteOutboxLimit / 1000) + 1);
  EXPECT_TRUE(outbox.Finished());
  EXPECT_EQ(outbox.Waiting(), 0U);  // what it had waiting was discarded
  connection.Release();
  ASSERT_TRUE(connection.WaitFor([&] { return connection.CloseCode != 0; }));
  EXPECT_EQ(connection.CloseCode, kClosePolicy);
  EXPECT_EQ(connection.Written.size(), 1U);
}

TEST(RemoteOutbox, WritesNothingMoreAfterAFailedWrite) {
  TGatedConnection connection;
  connection.Accept = false;
  connection.Release();
  TRemoteOutbox outbox([&](const std::string& T) { return connection.Write(T); },
                       [&](int Code) { connection.CloseWith(Code); });
  outbox.Push(Text(5, 'a'));
  ASSERT_TRUE(connection.WaitFor([&] { return !connection.Written.empty(); }));
  for (int i = 0; i < 100 && !outbox.Finished(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(outbox.Finished());
  EXPECT_FALSE(outbox.Push(Text(5, 'b')));
  outbox.Stop();
  EXPECT_EQ(connection.Written.size(), 1U);
}

TEST(RemoteOutbox, StopEndsTheThreadAndDiscardsWhatWaits) {
  TGatedConnection connection;
  connection.Release();
  std::atomic<int> writes{0};
  TRemoteOutbox outbox([&](const std::string&) { ++writes; return true; }, [&](int) {});
  outbox.Stop();
  EXPECT_FALSE(outbox.Push(Text(5)));
  EXPECT_TRUE(outbox.Finished());
  EXPECT_EQ(writes.load(), 0);
}

}  // namespace
