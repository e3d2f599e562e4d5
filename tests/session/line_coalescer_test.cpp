// The line's coalescer as plain state over a clock the test passes in.
#include <gtest/gtest.h>

#include "session/line_coalescer.h"

namespace {

using namespace std::chrono_literals;
using TOffer = TLineCoalescer::TOffer;

TEST(LineCoalescer, OnePendingPositionPerFaderAndOneRoundPerLineTime) {
  TLineCoalescer coalescer(25ms);
  const auto t0 = TLineCoalescer::TClock::time_point{} + 1h;
  EXPECT_FALSE(coalescer.Pending());
  coalescer.Offer(TMixerOutput::Ch1, 10, 1);
  coalescer.Offer(TMixerOutput::Ch1, 20, 2);
  coalescer.Offer(TMixerOutput::Sum, 30, 1);
  EXPECT_EQ(coalescer.PendingFor(TMixerOutput::Ch1), (TOffer{20, 2})) << "the last offer wins, with its surface";
  EXPECT_EQ(coalescer.Wait(t0), 0ms);
  TLineCoalescer::TPending taken = coalescer.Take();
  coalescer.RoundSent(t0);
  EXPECT_EQ(taken[0], (TOffer{20, 2}));
  EXPECT_EQ(taken[4], (TOffer{30, 1}));
  EXPECT_EQ(taken[1], std::nullopt);
  EXPECT_FALSE(coalescer.Pending());
  // A sweep of 100 messages within the next round time: one pending position.
  for (int i = 0; i < 100; ++i) coalescer.Offer(TMixerOutput::Ch2, i, 1);
  EXPECT_EQ(coalescer.Wait(t0 + 10ms), 15ms);
  EXPECT_EQ(coalescer.Take()[1], (TOffer{99, 1}));
  coalescer.RoundSent(t0 + 25ms);
  // A mouse round at t0 + 40 ms waits behind the round that leaves the line
  // at t0 + 50 ms: the line is busy until t0 + 75 ms.
  coalescer.RoundSent(t0 + 40ms);
  coalescer.Offer(TMixerOutput::Ch3, 1, 1);
  EXPECT_EQ(coalescer.Wait(t0 + 50ms), 25ms);
  EXPECT_EQ(coalescer.Wait(t0 + 90ms), 0ms);
}

TEST(LineCoalescer, ADroppedFaderLeavesTheOthersPending) {
  TLineCoalescer coalescer;
  coalescer.Offer(TMixerOutput::Ch4, 700, 3);
  coalescer.Offer(TMixerOutput::Mon, 5, 3);
  coalescer.Drop(TMixerOutput::Ch4);
  EXPECT_EQ(coalescer.PendingFor(TMixerOutput::Ch4), std::nullopt);
  EXPECT_EQ(coalescer.PendingFor(TMixerOutput::Mon), (TOffer{5, 3}));
  coalescer.Drop(TMixerOutput::Mon);
  EXPECT_FALSE(coalescer.Pending());
}

}  // namespace
