// The codec line sequencer and the two codec set-ups, checked against the
// hex-digit rows of the line states the board must see, and independently by
// a codec-side sampler that recovers the register writes from the lines.
#include "codec/codec_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Two states lead in, sixteen bits take three states each, and three states close the write: 2 +
// 48 + 3 = 53. A set-up is then 11 x 53 = 583 states.
constexpr std::size_t WriteLength = 53;
constexpr std::size_t SetupWrites = 11;
constexpr std::size_t SetupLength = SetupWrites * WriteLength;
// The first 51 characters of a write have a chip select low; the last two
// (deselect, hold) have both high and are the same for either codec.
constexpr std::size_t SelectedLength = 51;
// With codec 0 selected only the 0x8 select bit is high, with codec 1 only the 0x4 bit.
// Subtracting 4 turns one into the other and leaves clock and data alone: 8 becomes 4, and B
// becomes 7.
constexpr char Codec0ToCodec1Offset = 4;

constexpr char SclkBit = 0x1;
constexpr char SdinBit = 0x2;
constexpr char Cs0Bit = 0x4;
constexpr char Cs1Bit = 0x8;
// Chip selects are active low, so at rest both are high while clock and data are low: 0xC.
constexpr char IdleState = Cs0Bit | Cs1Bit;

// Line states written as hex digits of their codes, blanks ignored.
std::string HexRow(const std::string& Digits) {
  std::string Codes;
  for (char Digit : Digits) {
    if (Digit == ' ') {
      continue;
    }
    if (Digit >= '0' && Digit <= '9') {
      Codes += static_cast<char>(Digit - '0');
    } else if (Digit >= 'A' && Digit <= 'F') {
      Codes += static_cast<char>(Digit - 'A' + 10);
    } else {
      // The failure does not stop the conversion. The bad digit is left out, so the row also comes
      // out one state short. Lower-case letters count as bad digits.
      ADD_FAILURE() << "not a hex digit in a row: '" << Digit << "'";
    }
  }
  return Codes;
}

// Compares two line-state sequences character by character and names the
// first character that differs.
void ExpectSameStates(const std::string& Actual, const std::string& Expected) {
  // The three-iterator mismatch below reads as many characters from Expected as Actual has, so the
  // lengths must agree first. The assertion leaves only this helper; the calling test carries on.
  ASSERT_EQ(Actual.size(), Expected.size());
  const auto Diff = std::mismatch(Actual.begin(), Actual.end(), Expected.begin());
  if (Diff.first != Actual.end()) {
    // The casts go through unsigned char so that a state with its top bit set prints as two hex
    // digits and not as a sign-extended number.
    ADD_FAILURE() << "character " << (Diff.first - Actual.begin()) << " is 0x" << std::hex
                  << static_cast<int>(static_cast<unsigned char>(*Diff.first)) << ", expected 0x"
                  << static_cast<int>(static_cast<unsigned char>(*Diff.second));
  }
}

// Uses a new interface for each call, so no earlier write can influence the sequence.
std::string Write(std::uint8_t Codec, std::uint8_t Register, std::uint16_t Value) {
  TCodecInterface Interface;
  std::string Sequence;
  Interface.WriteRegister(Codec, Register, Value, Sequence);
  return Sequence;
}

// What a codec sees on its control port: with its chip select low it takes
// the data line on each rising clock edge, most significant bit first, and
// the word is complete when its chip select rises again.
struct TRecoveredWrite {
  int Codec;
  // Word keeps only the last 16 bits shifted in; the count is what exposes a write with too many
  // or too few clock edges.
  int Bits;
  std::uint16_t Word;
  bool operator==(const TRecoveredWrite&) const = default;
};

// Checks the sequences without relying on the hex rows: it follows the four lines state by state
// and decodes both ports at once. The previous state and half-received words survive between calls
// of Apply, so a sequence may be given in parts.
class TCodecSampler {
public:
  void Apply(const std::string& Sequence) {
    for (char State : Sequence) {
      Step(State);
    }
  }
  const std::vector<TRecoveredWrite>& Writes() const { return FWrites; }

private:
  struct TPort {
    char ChipSelectBit;
    int Bits = 0;
    std::uint16_t Word = 0;
  };

  void Step(char State) {
    // The edge is a property of the shared clock line, so it is worked out once from the previous
    // and the present state, before either port is looked at.
    const bool ClockRises = !(FPrevious & SclkBit) && (State & SclkBit);
    for (int Codec = 0; Codec < static_cast<int>(std::size(FPorts)); ++Codec) {
      TPort& Port = FPorts[Codec];
      const bool WasSelected = !(FPrevious & Port.ChipSelectBit);
      const bool Selected = !(State & Port.ChipSelectBit);
      if (Selected && ClockRises) {
        // Shifting left before adding the data bit puts the first bit received on top. The sixteen
        // bits 0001 1110 0000 0000 become 0x1E00, which is register 15 with value 0.
        Port.Word = static_cast<std::uint16_t>((Port.Word << 1) | ((State & SdinBit) ? 1 : 0));
        ++Port.Bits;
      }
      // A word is recorded only when the select line rises, whatever its bit count. A sequence
      // that ends with the select still low leaves no entry, and a select pulse without clocks
      // leaves one of zero bits.
      if (WasSelected && !Selected) {
        FWrites.push_back({Codec, Port.Bits, Port.Word});
        Port.Bits = 0;
        Port.Word = 0;
      }
    }
    // Must come after both ports are handled, since each compares its select line with the
    // previous state.
    FPrevious = State;
  }

  // Starting from idle means that a first state with a select low is seen as a selection, and one
  // with the clock high as a rising edge.
  char FPrevious = IdleState;
  TPort FPorts[2] = {{Cs0Bit}, {Cs1Bit}};
  std::vector<TRecoveredWrite> FWrites;
};

constexpr int ControlWordBits = 16;
// The control word is register number x 512 + value.
constexpr unsigned RegisterWeight = 512;

// Register 9 with value 1 gives 9 x 512 + 1 = 4609, or 0x1201. The largest pair, 0x7F and 0x1FF,
// gives 65535 and just fits 16 bits.
TRecoveredWrite ExpectedWrite(int Codec, unsigned Register, unsigned Value) {
  return {Codec, ControlWordBits, static_cast<std::uint16_t>(Register * RegisterWeight + Value)};
}

// ---------------------------------------------------------------------------
// One register write

struct TWorkedExample {
  std::uint8_t Codec;
  std::uint8_t Register;
  std::uint16_t Value;
  const char* Row;
};

// After the two lead-in states, each group of three is one bit: clock low with the old data, data
// set, clock high. "8AB" thus sends a 1 after a 0, and "A89" a 0 after a 1. The last group keeps
// the clock level while the select rises: 9 then D, or 7 then F.
const TWorkedExample WorkedExamples[] = {
    {0, 15, 0, "88 889 889 889 8AB AAB AAB AAB A89 889 889 889 889 889 889 889 889 9DD"},
    {1, 9, 1, "44 445 445 445 467 645 445 467 645 445 445 445 445 445 445 445 467 7FF"},
};

TEST(CodecInterfaceTest, WriteRegisterGivesTheWorkedExamples) {
  for (const TWorkedExample& Example : WorkedExamples) {
    SCOPED_TRACE(testing::Message() << "codec " << int(Example.Codec) << " register " << int(Example.Register));
    ExpectSameStates(Write(Example.Codec, Example.Register, Example.Value), HexRow(Example.Row));
  }
}

struct TReducedArguments {
  const char* Name;
  std::uint8_t Codec, Register;
  std::uint16_t Value;
  // What the arguments reduce to: the codec index and the register and value
  // that reach the control word.
  std::uint8_t ReducedCodec, ReducedRegister;
  std::uint16_t ReducedValue;
};

// Codec 2 landing on codec 1 shows that any nonzero index counts as 1; keeping only the lowest bit
// would give 0. For the value, 0x246 without bits 9 to 15 is 0x046.
const TReducedArguments ReducedArguments[] = {
    {"codec 2 is codec 1", 2, 9, 1, 1, 9, 1},
    {"codec 255 is codec 1", 255, 9, 1, 1, 9, 1},
    {"register bit 7 dropped", 0, 0x8F, 0x000, 0, 0x0F, 0x000},
    {"value bits 9..15 dropped", 0, 4, 0x246, 0, 4, 0x046},
    {"every bit set", 255, 0xFF, 0xFFFF, 1, 0x7F, 0x1FF},
    {"every bit clear", 0, 0, 0, 0, 0, 0},
    {"in range, codec 1", 1, 0x7F, 0x1FF, 1, 0x7F, 0x1FF},
};

TEST(CodecInterfaceTest, OutOfRangeArgumentsAreReducedAndEveryWriteIs53States) {
  for (const TReducedArguments& Case : ReducedArguments) {
    SCOPED_TRACE(Case.Name);
    const std::string Sequence = Write(Case.Codec, Case.Register, Case.Value);
    EXPECT_EQ(Sequence.size(), WriteLength);
    // Both sides come from the code under test, so equality alone would hide a mistake common to
    // the two. The sampler below checks the word against a number computed separately.
    ExpectSameStates(Sequence, Write(Case.ReducedCodec, Case.ReducedRegister, Case.ReducedValue));

    TCodecSampler Sampler;
    Sampler.Apply(Sequence);
    EXPECT_EQ(Sampler.Writes(), std::vector<TRecoveredWrite>{ExpectedWrite(Case.ReducedCodec, Case.ReducedRegister,
                                                                           Case.ReducedValue)});
  }
}

// A write must leave nothing behind in the interface. The third sequence, after a write to the
// other codec, has to equal the first.
TEST(CodecInterfaceTest, OneInterfaceServesWritesToEitherCodecInAnyOrder) {
  TCodecInterface Interface;
  std::string First;
  std::string Second;
  std::string Again;
  Interface.WriteRegister(0, 15, 0, First);
  Interface.WriteRegister(1, 9, 1, Second);
  Interface.WriteRegister(0, 15, 0, Again);
  ExpectSameStates(First, HexRow(WorkedExamples[0].Row));
  ExpectSameStates(Second, HexRow(WorkedExamples[1].Row));
  ExpectSameStates(Again, First);
}

// ---------------------------------------------------------------------------
// The two codec set-ups

struct TSetupRow {
  unsigned Register;
  unsigned Codec0Value;
  unsigned Codec1Value;
  const char* Codec0Row;
};

// The order is part of the expectation: register 15 comes first, then 0 to 9. The two value
// columns differ only at register 7, 0x046 against 0x006.
const TSetupRow SetupRows[SetupWrites] = {
    {15, 0x000, 0x000, "88 889 889 889 8AB AAB AAB AAB A89 889 889 889 889 889 889 889 889 9DD"},
    {0, 0x117, 0x117, "88 889 889 889 889 889 889 889 8AB A89 889 889 8AB A89 8AB AAB AAB BFF"},
    {1, 0x117, 0x117, "88 889 889 889 889 889 889 8AB AAB A89 889 889 8AB A89 8AB AAB AAB BFF"},
    {2, 0x1F9, 0x1F9, "88 889 889 889 889 889 8AB A89 8AB AAB AAB AAB AAB AAB A89 889 8AB BFF"},
    {3, 0x1F9, 0x1F9, "88 889 889 889 889 889 8AB AAB AAB AAB AAB AAB AAB AAB A89 889 8AB BFF"},
    {4, 0x012, 0x012, "88 889 889 889 889 8AB A89 889 889 889 889 889 8AB A89 889 8AB A89 9DD"},
    {5, 0x001, 0x001, "88 889 889 889 889 8AB A89 8AB A89 889 889 889 889 889 889 889 8AB BFF"},
    {6, 0x000, 0x000, "88 889 889 889 889 8AB AAB A89 889 889 889 889 889 889 889 889 889 9DD"},
    {7, 0x046, 0x006, "88 889 889 889 889 8AB AAB AAB A89 889 8AB A89 889 889 8AB AAB A89 9DD"},
    {8, 0x000, 0x000, "88 889 889 889 8AB A89 889 889 889 889 889 889 889 889 889 889 889 9DD"},
    {9, 0x001, 0x001, "88 889 889 889 8AB A89 889 8AB A89 889 889 889 889 889 889 889 8AB BFF"},
};

constexpr unsigned Codec1OwnRowRegister = 7;
// Written out in full because codec 1 has another value in this register, so swapping the chip
// select in codec 0's row would give the wrong data bits.
const char* const Codec1Register7Row = "44 445 445 445 445 467 667 667 645 445 445 445 445 445 467 667 645 5DD";

// Codec 1's row of a register: codec 0's with its chip select swapped for
// codec 1's while selected, the last two states unchanged.
std::string Codec1Row(const TSetupRow& Row) {
  if (Row.Register == Codec1OwnRowRegister) {
    return HexRow(Codec1Register7Row);
  }
  std::string States = HexRow(Row.Codec0Row);
  // Stops at 51 because the deselect and hold states have both selects high: D would wrongly turn
  // into 9.
  for (std::size_t Index = 0; Index < SelectedLength; ++Index) {
    States[Index] = static_cast<char>(States[Index] - Codec0ToCodec1Offset);
  }
  return States;
}

// Build is the function under test, while ExpectedRow and Value give the two independent
// expectations, line states and register values. This lets one loop check either codec.
struct TSetup {
  const char* Name;
  int Codec;
  void (*Build)(std::string&);
  std::function<std::string(const TSetupRow&)> ExpectedRow;
  std::function<unsigned(const TSetupRow&)> Value;
};

const TSetup Setups[] = {
    {"codec 0", 0, BuildCodec0Setup, [](const TSetupRow& Row) { return HexRow(Row.Codec0Row); },
     [](const TSetupRow& Row) { return Row.Codec0Value; }},
    {"codec 1", 1, BuildCodec1Setup, Codec1Row, [](const TSetupRow& Row) { return Row.Codec1Value; }},
};

std::string Build(const TSetup& Setup) {
  std::string Sequence;
  Setup.Build(Sequence);
  return Sequence;
}

TEST(CodecSetupTest, EachSetupIsItsElevenRowsInOrder) {
  for (const TSetup& Setup : Setups) {
    SCOPED_TRACE(Setup.Name);
    const std::string Sequence = Build(Setup);
    // Fixes the length before the slices are taken; the eleven slices then cover the sequence
    // completely.
    ASSERT_EQ(Sequence.size(), SetupLength);
    for (std::size_t Index = 0; Index < SetupWrites; ++Index) {
      SCOPED_TRACE(testing::Message() << "register " << SetupRows[Index].Register);
      ExpectSameStates(Sequence.substr(Index * WriteLength, WriteLength), Setup.ExpectedRow(SetupRows[Index]));
    }
  }
}

TEST(CodecSetupTest, ACodecSamplingTheLinesReceivesTheElevenWritesOnItsOwnChipSelect) {
  for (const TSetup& Setup : Setups) {
    SCOPED_TRACE(Setup.Name);
    std::vector<TRecoveredWrite> Expected;
    for (const TSetupRow& Row : SetupRows) {
      // The list holds writes for this codec alone, so a pulse on the other chip select would add
      // an entry and fail the comparison.
      Expected.push_back(ExpectedWrite(Setup.Codec, Row.Register, Setup.Value(Row)));
    }
    TCodecSampler Sampler;
    Sampler.Apply(Build(Setup));
    EXPECT_EQ(Sampler.Writes(), Expected);
  }
}

// ---------------------------------------------------------------------------
// Outputs replace what the caller's string held

struct TProducer {
  const char* Name;
  std::function<void(std::string&)> Produce;
};

// The producers are wrapped to one signature, so the test of the output string treats a single
// write and a full set-up alike.
const TProducer Producers[] = {
    {"WriteRegister",
     [](std::string& Sequence) {
       TCodecInterface Interface;
       Interface.WriteRegister(1, 9, 1, Sequence);
     }},
    {"BuildCodec0Setup", BuildCodec0Setup},
    {"BuildCodec1Setup", BuildCodec1Setup},
};

TEST(CodecOutputTest, OutputReplacesWhatTheStringHeldAndRepeatsExactly) {
  for (const TProducer& Producer : Producers) {
    SCOPED_TRACE(Producer.Name);
    std::string Fresh;
    Producer.Produce(Fresh);

    // The explicit length counts 14 characters of text and two bytes, 0x0C and 0x08, that are
    // valid line states. Leftovers of that kind could pass for real output.
    std::string Reused("stale content \x0c\x08", 16);
    Producer.Produce(Reused);
    ExpectSameStates(Reused, Fresh);
    // Here the string already holds the right answer, so a producer that appended would double its
    // length.
    Producer.Produce(Reused);
    ExpectSameStates(Reused, Fresh);
  }
}

// ---------------------------------------------------------------------------
// The builder's line operations

using B = TCodecInterfaceBuilder;
using TBuilderStep = void (B::*)();

// Steps are builder methods called in order, with one hex digit in Row for each state appended.
// From idle C, selecting codec 0 gives 8, selecting codec 1 as well gives 0, data high gives 2 and
// clock high 3: "8023". Clear appends nothing and drops what was gathered before it.
struct TBuilderCase {
  const char* Name;
  std::vector<TBuilderStep> Steps;
  const char* Row;
};

// Each case starts from a new builder; Row is what TakeSequence hands out.
const TBuilderCase BuilderCases[] = {
    {"clock low while low still appends", {&B::ClockLow, &B::ClockLow}, "CC"},
    {"clock", {&B::ClockHigh, &B::ClockHigh, &B::ClockLow}, "DDC"},
    {"data", {&B::DataHigh, &B::DataHigh, &B::DataLow}, "EEC"},
    {"chip select of codec 0", {&B::SelectCodec0, &B::SelectCodec0, &B::DeselectCodec0}, "88C"},
    {"chip select of codec 1", {&B::SelectCodec1, &B::SelectCodec1, &B::DeselectCodec1}, "44C"},
    {"hold and emit repeat the state", {&B::ClockHigh, &B::DataHigh, &B::Hold, &B::Emit}, "DFFF"},
    {"all lines at once", {&B::SelectCodec0, &B::SelectCodec1, &B::DataHigh, &B::ClockHigh}, "8023"},
    {"clear keeps the line levels", {&B::SelectCodec0, &B::Clear, &B::Emit}, "8"},
    {"nothing emitted", {}, ""},
};

void RunSteps(TCodecInterfaceBuilder& Builder, const TBuilderCase& Case) {
  for (TBuilderStep Step : Case.Steps) {
    (Builder.*Step)();
  }
}

TEST(CodecInterfaceBuilderTest, EachLineOperationSetsItsLineAndAppendsOneState) {
  for (const TBuilderCase& Case : BuilderCases) {
    SCOPED_TRACE(Case.Name);
    TCodecInterfaceBuilder Builder;
    RunSteps(Builder, Case);
    // The old text must disappear even in the case that emits nothing, where the result has to be
    // an empty string.
    std::string Sequence("stale", 5);
    Builder.TakeSequence(Sequence);
    ExpectSameStates(Sequence, HexRow(Case.Row));
  }
}

TEST(CodecInterfaceBuilderTest, TakeSequenceEmptiesTheBuilderAndReturnsTheLinesToIdle) {
  for (const TBuilderCase& Case : BuilderCases) {
    SCOPED_TRACE(Case.Name);
    TCodecInterfaceBuilder Builder;
    RunSteps(Builder, Case);
    std::string Sequence;
    Builder.TakeSequence(Sequence);
    // One state after the take shows both effects: a length of one means that the earlier states
    // are gone, and the value C means that the lines were released, even after the case that left
    // them at 3.
    Builder.Emit();
    Builder.TakeSequence(Sequence);
    ExpectSameStates(Sequence, std::string(1, IdleState));
  }
}

} // namespace
