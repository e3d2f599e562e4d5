// The codec side of the control lines recovers the register writes that the
// mixer's line sequencer produces, and refuses words of the wrong length.
#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "board/codec_sampler.h"
#include "codec/codec_interface.h"

namespace {

struct Write {
  int Codec, Register, Value;
  bool operator==(const Write&) const = default;
};

class Recorder : public TCodecListener {
public:
  void OnRegisterWrite(std::uint64_t Offset, int Codec, int Register, int Value) override {
    Writes.push_back({Codec, Register, Value});
    Offsets.push_back(Offset);
  }
  void OnCodecError(std::uint64_t Offset, const std::string& Message) override {
    Errors.push_back(std::to_string(Offset) + " " + Message);
  }
  std::vector<Write> Writes;
  std::vector<std::uint64_t> Offsets;
  std::vector<std::string> Errors;
};

void ApplyAll(TCodecSampler& Sampler, const std::string& Sequence, std::uint64_t FirstOffset = 0) {
  for (std::size_t i = 0; i < Sequence.size(); ++i)
    Sampler.Apply(static_cast<std::uint8_t>(Sequence[i]), FirstOffset + i);
}

std::string RegisterWrite(std::uint8_t Codec, std::uint8_t Register, std::uint16_t Value) {
  TCodecInterface Codecs;
  std::string Sequence;
  Codecs.WriteRegister(Codec, Register, Value, Sequence);
  return Sequence;
}

TEST(CodecSampler, RecoversSingleRegisterWrites) {
  const Write Cases[] = {{0, 15, 0}, {1, 9, 1}, {0, 7, 0x046}, {1, 7, 0x006}, {0, 127, 0x1FF}, {1, 0x55, 0x0AA}};
  for (const Write& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "codec " << Case.Codec << " R" << Case.Register << " = " << Case.Value);
    Recorder Events;
    TCodecSampler Sampler(Events);
    const std::string Sequence = RegisterWrite(static_cast<std::uint8_t>(Case.Codec),
                                               static_cast<std::uint8_t>(Case.Register),
                                               static_cast<std::uint16_t>(Case.Value));
    ApplyAll(Sampler, Sequence, 100);
    EXPECT_EQ(Events.Writes, std::vector<Write>{Case});
    EXPECT_TRUE(Events.Errors.empty());
    // The word ends where the chip select rises: the second state from the end.
    ASSERT_EQ(Events.Offsets.size(), 1u);
    EXPECT_EQ(Events.Offsets[0], 100 + Sequence.size() - 2);
  }
}

TEST(CodecSampler, RecoversBothCodecSetUpsInOrder) {
  const int Registers[] = {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const int Values[] = {0, 0x117, 0x117, 0x1F9, 0x1F9, 0x012, 0x001, 0x000, 0x046, 0x000, 0x001};
  std::string Codec0, Codec1;
  BuildCodec0Setup(Codec0);
  BuildCodec1Setup(Codec1);
  Recorder Events;
  TCodecSampler Sampler(Events);
  ApplyAll(Sampler, Codec0);
  ApplyAll(Sampler, Codec1);

  std::vector<Write> Expected;
  for (int Codec = 0; Codec < 2; ++Codec)
    for (int i = 0; i < 11; ++i)
      Expected.push_back({Codec, Registers[i], Registers[i] == 7 && Codec == 1 ? 0x006 : Values[i]});
  EXPECT_EQ(Events.Writes, Expected);
  EXPECT_TRUE(Events.Errors.empty());
}

// Line states by hand: 8 = codec 0 selected, clock low; +1 clock high, +2 data high.
std::string Bits(int Count, int Select = 0x8) {
  std::string Lines(1, static_cast<char>(Select));
  for (int i = 0; i < Count; ++i) {
    Lines += static_cast<char>(Select | 0x2);
    Lines += static_cast<char>(Select | 0x3);
  }
  return Lines;
}
const std::string Deselect = "\x0D";  // both selects high, clock high

TEST(CodecSampler, ASelectRisingAfterOtherThanSixteenBitsIsAnErrorNotAWrite) {
  for (int Count : {0, 1, 15, 17, 32}) {
    SCOPED_TRACE(Count);
    Recorder Events;
    TCodecSampler Sampler(Events);
    ApplyAll(Sampler, Bits(Count) + Deselect);
    EXPECT_TRUE(Events.Writes.empty());
    ASSERT_EQ(Events.Errors.size(), 1u);
    EXPECT_NE(Events.Errors[0].find("codec 0 rose after " + std::to_string(Count) + " bit"), std::string::npos)
        << Events.Errors[0];
  }
  Recorder Events;
  TCodecSampler Sampler(Events);
  ApplyAll(Sampler, Bits(16) + Deselect);
  EXPECT_EQ(Events.Writes, (std::vector<Write>{{0, 0x7F, 0x1FF}}));
}

TEST(CodecSampler, SamplesOnlyRisingClockEdgesWhileSelected) {
  Recorder Events;
  TCodecSampler Sampler(Events);
  // Clock pulses before the select falls, and a held high clock, add no bits.
  ApplyAll(Sampler, std::string("\x0D\x0C\x0D\x0F", 4) + Bits(16, 0x4) + "\x07\x07" + Deselect);
  EXPECT_EQ(Events.Writes, (std::vector<Write>{{1, 0x7F, 0x1FF}}));
  EXPECT_TRUE(Events.Errors.empty());
}

TEST(CodecSampler, LinesKeepTheirLevelsBetweenSequences) {
  // A write split over two calls (two codec frames) is still one write.
  const std::string Sequence = RegisterWrite(0, 4, 0x012);
  Recorder Events;
  TCodecSampler Sampler(Events);
  ApplyAll(Sampler, Sequence.substr(0, 20));
  EXPECT_EQ(Sampler.Lines(), static_cast<std::uint8_t>(Sequence[19]));
  ApplyAll(Sampler, Sequence.substr(20));
  EXPECT_EQ(Events.Writes, (std::vector<Write>{{0, 4, 0x012}}));
}

TEST(CodecSampler, ASequenceAtOnceSamplesAsStateByState) {
  // A sequence applied in pieces of any length, each with the offset of its
  // first state, goes by blocks of states where no select moves; it must
  // find what the states one by one find, at the same offsets. Random lines,
  // with the selects held for runs of states so that most blocks are such
  // blocks, and real writes between them.
  std::mt19937 Random(13);
  std::string Sequence;
  for (int Round = 0; Round < 400; ++Round) {
    const int Select = static_cast<int>(Random() % 4) << 2;
    const int Run = static_cast<int>(Random() % 40);
    for (int i = 0; i < Run; ++i) Sequence += static_cast<char>(0x80 | Select | static_cast<int>(Random() % 4));
    if (Round % 5 == 0)
      Sequence += RegisterWrite(static_cast<std::uint8_t>(Random() % 2), static_cast<std::uint8_t>(Random() % 128),
                                static_cast<std::uint16_t>(Random() % 512));
  }
  Recorder OneByOne;
  TCodecSampler ByState(OneByOne);
  ApplyAll(ByState, Sequence, 7);

  Recorder AtOnce;
  TCodecSampler ByPieces(AtOnce);
  for (std::size_t At = 0; At < Sequence.size();) {
    const std::size_t Piece = std::min<std::size_t>(1 + Random() % 70, Sequence.size() - At);
    ByPieces.Apply(std::string_view(Sequence).substr(At, Piece), 7 + At);
    At += Piece;
    EXPECT_EQ(ByPieces.Lines(), static_cast<std::uint8_t>(Sequence[At - 1]) & 0xF) << At;
  }
  EXPECT_GT(OneByOne.Writes.size(), 30u);
  EXPECT_GT(OneByOne.Errors.size(), 100u);
  EXPECT_EQ(AtOnce.Writes, OneByOne.Writes);
  EXPECT_EQ(AtOnce.Offsets, OneByOne.Offsets);
  EXPECT_EQ(AtOnce.Errors, OneByOne.Errors);
}

}  // namespace
