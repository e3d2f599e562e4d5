// The mixer's commands as the board receives them: each sent by the real link
// over a real pseudo-terminal and read back by the board's decoder and model,
// against coefficient values worked out beside the gain law, not by it.
#include "mixer/mixer_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_model.h"
#include "board/stream_decoder.h"
#include "mixer/mixer_program.h"
#include "tests/board/link_on_pty.h"

using velquor::test::LinkOnPty;

namespace {

// Coefficients of the gain law at some slider positions (and so dB values).
constexpr std::int32_t kAtTop = 66791300;     // position 0, +12 dB
constexpr std::int32_t kAt166 = 16870186;     // the start-up position
constexpr std::int32_t kAt250 = 8408526;      // -6 dB
constexpr std::int32_t kAt251 = 8339114;      // a tie, to even
constexpr std::int32_t kAt500 = 1058571;      // -24 dB
constexpr std::int32_t kAtBottom = 16777;     // position 1000, -60 dB
// 1.0 with 24 fraction bits, 2^24 = 16777216; a monitor selector holds this when on and 0 when
// off.
constexpr std::int32_t kOne = 0x01000000;

// What the board made of the bytes: its state, and the coefficient index of
// every index frame in the order they came.
struct TReceived {
  TBoardState State;
  std::vector<int> IndexOrder;
  // Length of the whole capture, so a test also notices bytes beyond the frames it expects.
  std::uint64_t Bytes = 0;
};

class TIndexFrames : public TStreamListener {
public:
  void OnCommandFrame(std::uint64_t, std::string_view Payload) override {
    // An index frame: address, 00, 20 20, then the index word I 01 00 00.
    if (Payload.size() == 8 && Payload[2] == '\x20' && Payload[3] == '\x20')
      Order.push_back(static_cast<unsigned char>(Payload[4]));
  }
  void OnCodecFrame(std::uint64_t, std::string_view) override {}
  void OnStreamError(std::uint64_t, const std::string&) override {}
  std::vector<int> Order;
};

// Runs the same bytes through two readers. The model keeps one value per coefficient index, which
// loses the order of sending and hides repeats, so a separate decoder collects the index frames as
// they come. Frames is declared before the decoder that reports to it, and so outlives it.
TReceived Receive(const std::string& Wire) {
  TReceived Received;
  TBoardModel Model;
  Model.Feed(Wire);
  Model.Finish();
  Received.State = Model.State();
  TIndexFrames Frames;
  TStreamDecoder Decoder(Frames);
  Decoder.Feed(Wire);
  Decoder.Finish();
  Received.IndexOrder = Frames.Order;
  Received.Bytes = Wire.size();
  return Received;
}

class MixerCommandsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FLink.Connected()); }
  TFPGAVelquor& Processor() { return FLink.Processor(); }
  // Each call decodes into a fresh model, so a test sees only what was sent since the previous
  // call, not a state built up over its cases. The error count is checked here for all tests; the
  // address only if the bytes set one. These are EXPECTs because a function that returns a value
  // cannot use ASSERT.
  TReceived Take() {
    const TReceived Received = Receive(FLink.Take());
    EXPECT_EQ(Received.State.ErrorCount, 0u);
    if (Received.State.Address) {
      EXPECT_EQ(*Received.State.Address, mixer::kProcessorAddress);
    }
    return Received;
  }
  LinkOnPty FLink;
};

struct TRoundCase {
  const char* Name;
  TMixerState State;
  std::map<int, std::int32_t> Coefficients;
};

// Positions run Ch1 to Ch4, Sum, Mon. They reach coefficients 0 to 3, then 9 and 10 together for
// the sum, and 11 for the monitor; 4 to 8 are the selectors derived from Source. So 500 in the
// fifth place is expected at both 9 and 10.
TMixerState StateOf(std::array<int, 6> Positions, std::int32_t Source) {
  TMixerState State;
  State.Positions = Positions;
  State.MonitorSource = Source;
  return State;
}

TEST_F(MixerCommandsTest, ARoundSendsAllTwelveCoefficientsInIndexOrderFromTheState) {
  const TRoundCase Cases[] = {
      {"never moved, no source",
       TMixerState{},
       {{0, kAtBottom}, {1, kAtBottom}, {2, kAtBottom}, {3, kAtBottom}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0},
        {9, kAtBottom}, {10, kAtBottom}, {11, kAtBottom}}},
      {"each fader elsewhere, channel 2 monitored",
       StateOf({0, 166, 250, 251, 500, 1000}, kMonitorSourceCh2),
       {{0, kAtTop}, {1, kAt166}, {2, kAt250}, {3, kAt251}, {4, 0}, {5, kOne}, {6, 0}, {7, 0}, {8, 0},
        {9, kAt500}, {10, kAt500}, {11, kAtBottom}}},
      {"the mix monitored",
       StateOf({166, 166, 166, 166, 250, 0}, kMonitorSourceMix),
       {{0, kAt166}, {1, kAt166}, {2, kAt166}, {3, kAt166}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, kOne},
        {9, kAt250}, {10, kAt250}, {11, kAtTop}}},
  };
  for (const TRoundCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMixerState Muted = Case.State;
    Muted.Muted = true;  // a round carries no mute frame
    mixer::SendAllCoefficients(Processor(), Muted);
    const TReceived Received = Take();
    EXPECT_EQ(Received.State.Coefficients, Case.Coefficients);
    EXPECT_EQ(Received.IndexOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Two command frames for each of the twelve coefficients, 24 in all; 288 bytes make 24 bytes
    // per coefficient.
    EXPECT_EQ(Received.State.CommandFrames, 24u);
    EXPECT_EQ(Received.Bytes, 288u);
    // Muted was set in the state sent, so an empty value shows that the round leaves the board's
    // mute alone.
    EXPECT_FALSE(Received.State.Muted.has_value());
  }
}

TEST_F(MixerCommandsTest, AnOutputsGainGoesToItsCoefficientsAndTheSumToBoth) {
  // The gains of -80 and 15 dB lie outside the law's range and must arrive as the values for -60
  // and +12 dB.
  const struct {
    TMixerOutput Output;
    float GainDb;
    std::map<int, std::int32_t> Coefficients;
  } Cases[] = {
      {TMixerOutput::Ch1, -6.0F, {{0, kAt250}}},      {TMixerOutput::Ch2, 12.0F, {{1, kAtTop}}},
      {TMixerOutput::Ch3, -60.0F, {{2, kAtBottom}}},  {TMixerOutput::Ch4, -80.0F, {{3, kAtBottom}}},
      {TMixerOutput::Sum, -6.0F, {{9, kAt250}, {10, kAt250}}},
      {TMixerOutput::Mon, 15.0F, {{11, kAtTop}}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(static_cast<int>(Case.Output));
    mixer::SetOutputGainDb(Processor(), Case.Output, Case.GainDb);
    // Compares the whole map, so a coefficient sent for any other output fails the case too.
    EXPECT_EQ(Take().State.Coefficients, Case.Coefficients);
  }
}

TEST_F(MixerCommandsTest, TheMonitorSourceTurnsOnOnlyItsSelector) {
  const struct {
    std::int32_t Source;
    int SelectorOn;  // -1: none
  } Cases[] = {{kMonitorSourceNone, -1}, {kMonitorSourceCh1, 4}, {kMonitorSourceCh2, 5}, {kMonitorSourceCh3, 6},
               {kMonitorSourceCh4, 7},   {kMonitorSourceMix, 8}, {6, -1},                {-1, -1}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Source);
    mixer::SendMonitorSource(Processor(), Case.Source);
    const TReceived Received = Take();
    std::map<int, std::int32_t> Expected;
    // All five selectors are expected each time, the zeros included: sending only the new one
    // would leave the previous source switched on. With SelectorOn at -1 no index matches, so
    // every entry is 0.
    for (int Index = 4; Index <= 8; ++Index) Expected[Index] = Index == Case.SelectorOn ? kOne : 0;
    EXPECT_EQ(Received.State.Coefficients, Expected);
    EXPECT_EQ(Received.IndexOrder, (std::vector<int>{4, 5, 6, 7, 8}));
  }
}

TEST_F(MixerCommandsTest, TheProgramLoadIsOneFrameOfTheWholeImageAndNothingElse) {
  mixer::LoadMixerProgram(Processor());
  const TReceived Received = Take();
  EXPECT_EQ(Received.Bytes, 180u);
  EXPECT_EQ(Received.State.CommandFrames, 1u);
  // Must stop the test on failure, as the next lines dereference the optional.
  ASSERT_TRUE(Received.State.Program.has_value());
  EXPECT_EQ(Received.State.Program->Start, 0);
  EXPECT_EQ(Received.State.Program->Words,
            std::vector<std::uint32_t>(MixerProgramImage.begin(), MixerProgramImage.end()));
  // Loading the program sends no coefficients, so those have to be sent separately.
  EXPECT_TRUE(Received.State.Coefficients.empty());
}

TEST(MixerState, StartsAtTheBottomWithNoSourceAndUnmutedAndReadsLevelsByTheLevelLaw) {
  TMixerState State;
  for (TMixerOutput Output : kMixerOutputs) {
    EXPECT_EQ(State.Position(Output), 1000);
    EXPECT_EQ(State.Level(Output), 0.0F);
  }
  EXPECT_EQ(State.MonitorSource, kMonitorSourceNone);
  EXPECT_FALSE(State.Muted);
  // Position returns a reference into Positions, so this assignment changes the state. The sum
  // sits in slot 4 there, which is not its coefficient index.
  State.Position(TMixerOutput::Sum) = 250;
  EXPECT_EQ(State.Positions[4], 250);
  // 1 - 250/1000 = 0.75, which a float holds exactly, so comparing for equality is sound.
  EXPECT_EQ(State.Level(TMixerOutput::Sum), 0.75F);
  EXPECT_NE(State, TMixerState{});
}

}  // namespace
