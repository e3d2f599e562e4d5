// The pacer holds reading to the serial line's 11,520 bytes a second. Time
// is given to it, so these cases do not depend on how fast the machine is.
#include <gtest/gtest.h>

#include "board/read_pacer.h"

namespace {

using Clock = TReadPacer::TClock;
using std::chrono::milliseconds;

TEST(ReadPacer, StartsWithOneBurstAndRefillsAtTheLineRate) {
  const Clock::time_point Start{};
  TReadPacer Pacer(256, Start);
  EXPECT_EQ(Pacer.Allowance(Start), 256u);
  Pacer.Spend(256);
  EXPECT_EQ(Pacer.Allowance(Start), 0u);
  EXPECT_GT(Pacer.UntilNextByte(Start), Clock::duration::zero());
  EXPECT_LE(Pacer.UntilNextByte(Start), std::chrono::microseconds(90));  // one byte: 1/11520 s
  EXPECT_EQ(Pacer.Allowance(Start + milliseconds(10)), 115u);
  EXPECT_EQ(Pacer.Allowance(Start + milliseconds(1000)), 256u);  // never more than a burst
}

TEST(ReadPacer, AGreedyReaderGetsNoMoreThanTheLineCarries) {
  const Clock::time_point Start{};
  TReadPacer Pacer(256, Start);
  std::size_t Read = 0;
  for (int Ms = 0; Ms <= 2000; ++Ms) {
    const std::size_t Allowed = Pacer.Allowance(Start + milliseconds(Ms));
    Pacer.Spend(Allowed);
    Read += Allowed;
  }
  EXPECT_LE(Read, 256u + 2 * 11520u);
  EXPECT_GE(Read, 2 * 11520u - 2000u);  // it is held down, not stopped
}

}  // namespace
