// The mixing program image word by word, and the rules the board's program
// follows, so that a mistyped word shows up twice: against the listing and
// against the rule it breaks.
#include "mixer/mixer_program.h"

#include <gtest/gtest.h>

#include <iterator>
#include <cstdint>
#include <map>

namespace {

struct TListedWord {
  int Number;  // 1 = the first word uploaded
  std::uint32_t Word;
};

const TListedWord kListing[] = {
    {1, 0x80000000},  {2, 0x20F00000},  {3, 0x80110001},  {4, 0x20F00100},  {5, 0x80220002},
    {6, 0x20F00200},  {7, 0x80330003},  {8, 0x20F00300},  {9, 0x80000004},  {10, 0x20F00400},
    {11, 0x80110005}, {12, 0x20F00500}, {13, 0x80220006}, {14, 0x20F00600}, {15, 0x80330007},
    {16, 0x20F00700}, {17, 0x50000000}, {18, 0x90000000}, {19, 0x90000001}, {20, 0x90000002},
    {21, 0x90000003}, {22, 0x00F00000}, {23, 0x20F00800}, {24, 0x30F00008}, {25, 0x80F00008},
    {26, 0x20F00900}, {27, 0x50000000}, {28, 0x90000004}, {29, 0x90000005}, {30, 0x90000006},
    {31, 0x90000007}, {32, 0x90000009}, {33, 0x00F00000}, {34, 0x20F00A00}, {35, 0x30F00008},
    {36, 0x80F00009}, {37, 0x30F10008}, {38, 0x80F1000A}, {39, 0x30F2000A}, {40, 0x80F2000B},
    {41, 0x30F3000A}, {42, 0x80F3000B}, {43, 0x01000000},
};

std::uint32_t WordNumber(int Number) { return MixerProgramImage.at(static_cast<std::size_t>(Number - 1)); }

TEST(MixerProgram, IsFortyThreeWordsLoadedFromAddressZero) {
  EXPECT_EQ(MixerProgramImage.size(), 43U);
  EXPECT_EQ(MixerProgramStart, 0);
  EXPECT_EQ(MixerProgramImage.front(), 0x80000000U);
  EXPECT_EQ(MixerProgramImage.back(), 0x01000000U);
}

TEST(MixerProgram, EveryWordIsTheListedOne) {
  ASSERT_EQ(std::size(kListing), MixerProgramImage.size());
  for (const TListedWord& Listed : kListing) {
    EXPECT_EQ(WordNumber(Listed.Number), Listed.Word) << "word " << Listed.Number;
  }
}

// Words 1 to 16 are eight pairs: pair i starts with
// 0x80000000 + (i mod 4) * 0x110001 + 4 * (i div 4) and ends with
// 0x20F00000 + i * 0x100.
TEST(MixerProgram, FirstSixteenWordsFollowThePairRule) {
  constexpr int kPairs = 8;
  constexpr int kPairsPerGroup = 4;
  for (std::uint32_t Pair = 0; Pair < kPairs; ++Pair) {
    SCOPED_TRACE(Pair);
    const int FirstNumber = static_cast<int>(2 * Pair + 1);
    EXPECT_EQ(WordNumber(FirstNumber), 0x80000000U + (Pair % kPairsPerGroup) * 0x110001U + 4U * (Pair / kPairsPerGroup));
    EXPECT_EQ(WordNumber(FirstNumber + 1), 0x20F00000U + Pair * 0x100U);
  }
}

TEST(MixerProgram, OnlyThreeWordsOccurTwice) {
  std::map<std::uint32_t, int> Occurrences;
  for (std::uint32_t Word : MixerProgramImage) {
    ++Occurrences[Word];
  }
  const std::map<std::uint32_t, int> Repeated = {{0x50000000, 2}, {0x00F00000, 2}, {0x30F00008, 2}};
  for (const auto& [Word, Count] : Occurrences) {
    const auto Found = Repeated.find(Word);
    EXPECT_EQ(Count, Found == Repeated.end() ? 1 : Found->second) << std::hex << Word;
  }
  EXPECT_EQ(WordNumber(17), WordNumber(27));
  EXPECT_EQ(WordNumber(22), WordNumber(33));
  EXPECT_EQ(WordNumber(24), WordNumber(35));
}

// The link escapes 0x1B; the upload frame is sent with no byte escaped.
TEST(MixerProgram, NoByteIsTheEscapeByte) {
  constexpr std::uint32_t kEscape = 0x1B;
  constexpr int kBytesPerWord = 4;
  constexpr int kBitsPerByte = 8;
  constexpr std::uint32_t kByteMask = 0xFF;
  for (std::size_t Index = 0; Index < MixerProgramImage.size(); ++Index) {
    for (int Byte = 0; Byte < kBytesPerWord; ++Byte) {
      EXPECT_NE((MixerProgramImage[Index] >> (Byte * kBitsPerByte)) & kByteMask, kEscape)
          << "word " << Index + 1 << " byte " << Byte;
    }
  }
}

}  // namespace
