// The box that hands items from a library's threads to the user-interface
// thread: one wake per turn from empty, a burst beyond the bound counted and
// the rest delivered, the items that must arrive kept past the bound, and
// the order kept across threads.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_inbox.h"

namespace {

using platform::TThreadInbox;

TEST(ThreadInbox, BurstBeyondCapacityIsCountedAndTheRestDelivered) {
  int wakes = 0;
  TThreadInbox<int> inbox(3, [&] { ++wakes; });
  for (int i = 0; i < 5; ++i) inbox.Post(i);
  EXPECT_EQ(wakes, 1) << "one wake while the box fills";
  EXPECT_EQ(inbox.Dropped(), 2u);
  EXPECT_EQ(inbox.TakeAll(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(inbox.TakeAll().empty());
  inbox.Post(7);
  EXPECT_EQ(wakes, 2) << "a wake again once the box was emptied";
  EXPECT_EQ(inbox.TakeAll(), (std::vector<int>{7}));
  EXPECT_EQ(inbox.Dropped(), 2u) << "the count is since the start";
}

TEST(ThreadInbox, WhatMustArriveIsKeptPastTheBoundAndNotCounted) {
  int wakes = 0;
  TThreadInbox<std::string> inbox(2, [&] { ++wakes; });
  inbox.Post("a");
  inbox.Post("b");
  inbox.Post("dropped");
  inbox.PostAlways("left");
  inbox.Post("dropped too");
  EXPECT_EQ(inbox.TakeAll(), (std::vector<std::string>{"a", "b", "left"}));
  EXPECT_EQ(inbox.Dropped(), 2u);
  inbox.PostAlways("joined");
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(inbox.TakeAll(), (std::vector<std::string>{"joined"}));
}

TEST(ThreadInbox, ItemsFromAnotherThreadArriveInOrder) {
  constexpr int kItems = 20000;
  TThreadInbox<int> inbox(kItems, nullptr);
  std::thread poster([&] {
    for (int i = 0; i < kItems; ++i) inbox.Post(i);
  });
  std::vector<int> all;
  while (all.size() < static_cast<std::size_t>(kItems)) {
    for (int item : inbox.TakeAll()) all.push_back(item);
    std::this_thread::yield();
  }
  poster.join();
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(all[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(inbox.Dropped(), 0u);
}

}  // namespace
