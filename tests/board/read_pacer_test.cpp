// The pacer holds reading to the serial line's 11,520 bytes a second. Time
// is given to it, so these cases do not depend on how fast the machine is.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/read_pacer.h"

namespace {

using Clock = TReadPacer::TClock;
using std::chrono::milliseconds;
using Seconds = std::chrono::duration<double>;

constexpr double kRate = TReadPacer::BytesPerSecond;

// A reader that wants Bytes from Start on and, whenever it is held back,
// comes back after the pacer's wait rounded up to a whole step, as a timer
// of that granularity does. Each read: when, and how many bytes so far.
struct TRead {
  Clock::time_point At;
  std::size_t Total;
};

std::vector<TRead> ReadAll(TReadPacer& Pacer, Clock::time_point Start, std::size_t Bytes, Clock::duration Step) {
  std::vector<TRead> Reads;
  std::size_t Total = 0;
  Clock::time_point Now = Start;
  while (Total < Bytes) {
    const std::size_t Got = std::min(Pacer.Allowance(Now), Bytes - Total);
    if (Got > 0) {
      Pacer.Spend(Got);
      Total += Got;
      Reads.push_back({Now, Total});
      continue;
    }
    const Clock::duration Wait = Pacer.UntilNextByte(Now);
    Now += std::max(Step, Step * static_cast<long>(std::ceil(static_cast<double>(Wait.count()) / Step.count())));
  }
  return Reads;
}

struct TPaceCase {
  const char* Name;
  Clock::duration Idle;  // before the bytes come
  std::size_t Bytes;
  Clock::duration Step;  // of the reader's timer
};

void PrintTo(const TPaceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ReadPacerPace : public ::testing::TestWithParam<TPaceCase> {};

// From any idle moment on, the bytes read are never more than the line
// carried since plus the one byte it holds; and the reader is held down to
// the line's pace, not stopped.
TEST_P(ReadPacerPace, NoMoreThanTheLineCarriesSinceTheLineWasIdlePlusOneByte) {
  const TPaceCase& Case = GetParam();
  const Clock::time_point Created{};
  TReadPacer Pacer(TReadPacer::DefaultBurst, Created);
  const Clock::time_point Start = Created + Case.Idle;
  const std::vector<TRead> Reads = ReadAll(Pacer, Start, Case.Bytes, Case.Step);
  for (const TRead& Read : Reads) {
    const double Carried = Seconds(Read.At - Start).count() * kRate;
    ASSERT_LE(static_cast<double>(Read.Total), Carried + 1.0 + 1e-9)
        << Read.Total << " bytes after " << Seconds(Read.At - Start).count() << " s";
  }
  const double Took = Seconds(Reads.back().At - Start).count();
  EXPECT_GE(Took, (static_cast<double>(Case.Bytes) - 1.0) / kRate - 1e-9);
  EXPECT_LE(Took, static_cast<double>(Case.Bytes) / kRate + Seconds(Case.Step).count() + 1e-9);
}

const TPaceCase kPaceCases[] = {
    {"the start-up stream at once", {}, 2500, std::chrono::microseconds(100)},
    {"a round after a second idle, read on a millisecond timer", std::chrono::seconds(1), 288, milliseconds(1)},
    {"a round after a second idle, read as soon as allowed", std::chrono::seconds(1), 288, std::chrono::nanoseconds(1)},
    {"a long stream on a 20 ms timer", milliseconds(3), 40000, milliseconds(20)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadPacerPace, ::testing::ValuesIn(kPaceCases));

TEST(ReadPacer, AnIdleLineHoldsOneByteOfCredit) {
  const Clock::time_point Start{};
  TReadPacer Pacer(TReadPacer::DefaultBurst, Start);
  EXPECT_EQ(Pacer.Allowance(Start), 1u);
  Pacer.Spend(1);
  EXPECT_EQ(Pacer.Allowance(Start), 0u);
  EXPECT_GT(Pacer.UntilNextByte(Start), Clock::duration::zero());
  EXPECT_LE(Pacer.UntilNextByte(Start), std::chrono::microseconds(90));  // one byte: 1/11520 s
  // Held back for 10 ms, the line has carried 115 bytes meanwhile.
  EXPECT_EQ(Pacer.Allowance(Start + milliseconds(10)), 115u);
  Pacer.Spend(115);
  // Idle for a second (nobody held back): one byte, not a second's worth.
  EXPECT_EQ(Pacer.Allowance(Start + milliseconds(1010)), 1u);
}

}  // namespace
