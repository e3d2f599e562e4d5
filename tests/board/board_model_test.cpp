// The board model takes each payload as the board does, and takes nothing
// that fits no command nor any frame for another device.
#include <gtest/gtest.h>

#include "board/board_model.h"
#include "codec/codec_interface.h"
#include "tests/support/hex_bytes.h"

using velquor::test::Bytes;

namespace {

// A command frame around a payload that holds no 1B (so needs no escaping).
std::string Frame(const std::string& PayloadHex) {
  // Turns the hex text into a whole command frame: 1B 00, the payload, 1B 01. The frame is four
  // bytes longer than its payload, so a mute takes 8 bytes and a value or index frame 12. The
  // offsets expected in the tests are sums of these sizes.
  const std::string Payload = Bytes(PayloadHex);
  // An unescaped 1B would be read as the start of a pair and could end the frame early.
  EXPECT_EQ(Payload.find('\x1B'), std::string::npos) << "write such payloads escaped by hand";
  return Bytes("1B 00") + Payload + Bytes("1B 01");
}

// Builds a codec frame: 1B, one byte for each line state with the state in the low four bits and
// the top bit set, then 04. The state at position i of the sequence therefore lies i + 1 bytes
// after the start of the frame.
std::string CodecFrame(const std::string& Sequence) {
  std::string Frame = "\x1B";
  for (char Code : Sequence) Frame += static_cast<char>(0x80 | (Code & 0x0F));
  return Frame + "\x04";
}

// Writes each event down as its offset and a text, in the order told. Errors and warnings are kept
// without their messages, so the tests that use it check order and place and do not depend on the
// wording.
class Recorder : public TBoardObserver {
public:
  void OnFrame(std::uint64_t Offset, const std::string& Description) override {
    Lines.push_back(std::to_string(Offset) + " " + Description);
  }
  void OnError(const TBoardError& Error) override { Lines.push_back(std::to_string(Error.Offset) + " error"); }
  void OnWarning(const TBoardError& Warning) override { Lines.push_back(std::to_string(Warning.Offset) + " warning"); }
  std::vector<std::string> Lines;
};

TEST(BoardModel, MuteFollowsTheLastMuteFrame) {
  TBoardModel Model;
  // Before the first mute frame the state is unknown, which is not the same as off.
  EXPECT_FALSE(Model.State().Muted.has_value());
  Model.Feed(Frame("F1 02 00 01"));
  EXPECT_EQ(Model.State().Muted, true);
  EXPECT_EQ(Model.State().Address, 0xF1);
  Model.Feed(Frame("F1 02 00 00"));
  EXPECT_EQ(Model.State().Muted, false);
  EXPECT_EQ(Model.State().CommandFrames, 2u);
  EXPECT_EQ(Model.State().ErrorCount, 0u);
}

TEST(BoardModel, TheIndexFrameStoresTheValueFrameBeforeIt) {
  TBoardModel Model;
  // Bytes 2A 6B 01 01 are the little-endian word 0x01016B2A, and 00 01 00 00 is 0x100, which
  // stands for index 0. In the next pair 0B 01 gives 0x10B, index 11, and after it 0x10A gives
  // index 10.
  Model.Feed(Frame("F1 00 20 00 | 2A 6B 01 01") + Frame("F1 00 20 20 | 00 01 00 00"));
  Model.Feed(Frame("F1 00 20 00 | 00 00 00 90") + Frame("F1 00 20 20 | 0B 01 00 00"));
  // The value stays at 0x2000: a second index frame stores it again.
  Model.Feed(Frame("F1 00 20 20 | 0A 01 00 00"));
  // Coefficients are signed, so the bytes 00 00 00 90 must come out as a negative number.
  const std::map<int, std::int32_t> Expected{{0, 0x01016B2A}, {10, static_cast<std::int32_t>(0x90000000)},
                                              {11, static_cast<std::int32_t>(0x90000000)}};
  EXPECT_EQ(Model.State().Coefficients, Expected);
  EXPECT_EQ(Model.State().ErrorCount, 0u);
}

// The processor copies what its value register holds whenever an index
// frame comes; the mixer always sends the value first. Frames that are not
// in that order are applied so, and each is a warning, never an error.
struct TPairingCase {
  const char* Name;
  std::string Stream;
  std::map<int, std::int32_t> Coefficients;
  std::vector<std::string> Warnings;  // offset and the start of each message
};

// GoogleTest finds this function by the type of its argument and prints the name of the case
// instead of the raw bytes of the struct.
void PrintTo(const TPairingCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BoardModelPairing : public ::testing::TestWithParam<TPairingCase> {};

TEST_P(BoardModelPairing, AppliesAsTheProcessorAndWarnsWhereTheOrderIsNotTheMixers) {
  const TPairingCase& Case = GetParam();
  TBoardModel Model;
  Model.Feed(Case.Stream);
  EXPECT_EQ(Model.State().Coefficients, Case.Coefficients);
  EXPECT_EQ(Model.State().ErrorCount, 0u);
  // Checked apart from the list, because the count and the kept warnings are separate fields of
  // the state.
  EXPECT_EQ(Model.State().WarningCount, Case.Warnings.size());
  std::vector<std::string> Seen;
  for (const TBoardError& Warning : Model.State().Warnings) {
    // Keeps the part before the first colon, so the rest of a message can change without breaking
    // the cases. If there is no colon, the whole message is kept.
    const std::string Start = Warning.Message.substr(0, Warning.Message.find(':'));
    Seen.push_back(std::to_string(Warning.Offset) + " " + Start);
  }
  EXPECT_EQ(Seen, Case.Warnings);
}

// The strings here are initialised from top to bottom when the program starts, and the table of
// cases is built from them, so they must stay above it.
const std::string Value1 = Frame("F1 00 20 00 | 2A 6B 01 01");    // 0x01016B2A
const std::string Value2 = Frame("F1 00 20 00 | 00 00 00 90");    // 0x90000000
const std::string Index0 = Frame("F1 00 20 20 | 00 01 00 00");
const std::string Index5 = Frame("F1 00 20 20 | 05 01 00 00");
constexpr std::int32_t V1 = 0x01016B2A;
constexpr auto V2 = static_cast<std::int32_t>(0x90000000);
const std::string Mute = Frame("F1 02 00 01");

// The offsets follow from the frame sizes. In Value1 + Index0 + Index5 the second index frame
// starts at 24, and in Value1 + Value2 + Index0 the second value frame starts at 12. A mute or a
// foreign frame between a value and its index does not break the pair.
const TPairingCase kPairingCases[] = {
    {"value then index, twice", Value1 + Index0 + Value2 + Index5, {{0, V1}, {5, V2}}, {}},
    {"a mute between value and index", Value1 + Mute + Index0, {{0, V1}}, {}},
    {"an index frame with no value frame ever", Index0, {}, {"0 index frame with no value frame before it"}},
    {"a second index frame takes the same value", Value1 + Index0 + Index5, {{0, V1}, {5, V1}},
     {"24 index frame with no value frame before it"}},
    {"two value frames in a row: the later one is stored", Value1 + Value2 + Index0, {{0, V2}},
     {"12 two value frames in a row"}},
    {"a frame for another device between them changes nothing", Value1 + Frame("22 00 20 00 | 01 00 00 00") + Index0,
     {{0, V1}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BoardModelPairing, ::testing::ValuesIn(kPairingCases));

TEST(BoardModel, FramesForAnotherDeviceAreToldAndIgnored) {
  TBoardModel Model;
  Recorder Events;
  Model.SetObserver(&Events);
  // Mute on, a coefficient and a program for device 0x22, then mute off for
  // this processor.
  Model.Feed(Frame("22 02 00 01") + Frame("22 00 20 00 | 00 00 00 01") + Frame("22 00 20 20 | 00 01 00 00") +
             Frame("22 00 00 00 | 01 00 00 00") + Frame("F1 02 00 00"));
  const TBoardState& State = Model.State();
  EXPECT_EQ(State.Muted, false);
  EXPECT_TRUE(State.Coefficients.empty());
  // The foreign value frame must not reach the value register either, or a later index frame for
  // this processor would store it.
  EXPECT_FALSE(State.CoefficientValue.has_value());
  EXPECT_FALSE(State.Program.has_value());
  // The address is that of the one frame that was applied; the four foreign frames before it leave
  // no trace here.
  EXPECT_EQ(State.Address, 0xF1);
  // Ignored frames are counted among the command frames too, so four of these five are also in
  // IgnoredFrames.
  EXPECT_EQ(State.CommandFrames, 5u);
  EXPECT_EQ(State.IgnoredFrames, 4u);
  EXPECT_EQ(State.ErrorCount, 0u);
  ASSERT_EQ(Events.Lines.size(), 5u);
  EXPECT_EQ(Events.Lines[0], "0 frame for device 0x22, not this processor: ignored");
  // The frames before it take 8, 12 and 12 bytes, so the fourth starts at 32 and the fifth at 44.
  EXPECT_EQ(Events.Lines[3], "32 frame for device 0x22, not this processor: ignored");
  EXPECT_EQ(Events.Lines[4], "44 mute off");
}

TEST(BoardModel, AWarningIsToldAfterItsFrame) {
  TBoardModel Model;
  Recorder Events;
  Model.SetObserver(&Events);
  Model.Feed(Value1 + Value2);
  // One line for each of the two frames, then the warning, which carries the offset of the second
  // frame.
  ASSERT_EQ(Events.Lines.size(), 3u);
  EXPECT_EQ(Events.Lines[1].rfind("12 coefficient value ", 0), 0u) << Events.Lines[1];
  EXPECT_EQ(Events.Lines[2], "12 warning");
}

TEST(BoardModel, AProgramLoadKeepsItsStartAndWords) {
  TBoardModel Model;
  // After the address and the command byte come two bytes of start address, high byte first, and
  // then words with the low byte first: 01 00 00 90 is 0x90000001. Coefficients use the same
  // command with the addresses 0x2000 and 0x2020.
  Model.Feed(Frame("F1 00 00 00 | 01 00 00 90 | 00 00 00 01"));
  ASSERT_TRUE(Model.State().Program.has_value());
  EXPECT_EQ(Model.State().Program->Start, 0);
  EXPECT_EQ(Model.State().Program->Words, (std::vector<std::uint32_t>{0x90000001, 0x01000000}));
  // A later load replaces it, wherever it starts.
  Model.Feed(Frame("F1 00 12 34 | 04 03 02 01"));
  EXPECT_EQ(Model.State().Program->Start, 0x1234);
  // The new list holds one word, so the two words of the first load were replaced and not added
  // to.
  EXPECT_EQ(Model.State().Program->Words, (std::vector<std::uint32_t>{0x01020304}));
  EXPECT_EQ(Model.State().ErrorCount, 0u);
}

TEST(BoardModel, AProgramBeyondTheWordLimitIsAnErrorAndNotStored) {
  TBoardModel Model;
  // A small valid load comes first, so that the test can tell a refused load from one that clears
  // the program.
  Model.Feed(Frame("F1 00 00 00 | 01 00 00 90"));
  std::string TooLong = Bytes("1B 00 F1 00 00 00");
  // One word more than the limit: 65537 words of four bytes make 262148 zero bytes, none of which
  // needs escaping.
  TooLong += std::string((TBoardState::MaxProgramWords + 1) * 4, '\x00');
  Model.Feed(TooLong + Bytes("1B 01"));
  EXPECT_EQ(Model.State().Program->Words, (std::vector<std::uint32_t>{0x90000001}));
  ASSERT_EQ(Model.State().ErrorCount, 1u);
  EXPECT_NE(Model.State().Errors[0].Message.find("65537 words"), std::string::npos) << Model.State().Errors[0].Message;
}

TEST(BoardModel, PayloadsThatFitNoCommandAreErrorsAndChangeNothing) {
  const struct {
    const char* Name;
    const char* Payload;
  } Cases[] = {
      {"empty", ""},
      {"address only", "F1"},
      {"unknown command byte", "F1 05 00 00"},
      {"mute too short", "F1 02 00"},
      {"mute too long", "F1 02 00 01 00"},
      {"mute byte 02", "F1 02 00 02"},
      {"mute with a non-zero third byte", "F1 02 01 01"},
      {"write header cut short", "F1 00 20"},
      {"write with a partial word", "F1 00 00 00 | 01 02"},
      {"coefficient value without its word", "F1 00 20 00"},
      {"coefficient value with two words", "F1 00 20 00 | 00 00 00 01 | 00 00 00 01"},
      {"coefficient index word 0", "F1 00 20 20 | 00 00 00 00"},
      {"coefficient index word 0x200", "F1 00 20 20 | 00 02 00 00"},
      {"coefficient index word with high bytes", "F1 00 20 20 | 00 01 00 01"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case gets a new model, so whatever is set afterwards can come only from its one
    // payload.
    TBoardModel Model;
    Model.Feed(Frame(Case.Payload));
    const TBoardState& State = Model.State();
    // A frame that is well formed on the line is counted even when its payload makes no sense.
    EXPECT_EQ(State.CommandFrames, 1u);
    ASSERT_EQ(State.ErrorCount, 1u);
    // The error is placed at the start of the frame, not at the byte that does not fit.
    EXPECT_EQ(State.Errors[0].Offset, 0u);
    EXPECT_NE(State.Errors[0].Message.find("fits no command"), std::string::npos) << State.Errors[0].Message;
    // Even the address stays unset, although nearly all the payloads begin with F1: it is taken
    // only from a frame that is accepted.
    EXPECT_FALSE(State.Address || State.Muted || State.CoefficientValue || State.Program);
    EXPECT_TRUE(State.Coefficients.empty());
  }
}

TEST(BoardModel, CodecFramesFillBothRegisterFiles) {
  std::string Codec0, Codec1;
  BuildCodec0Setup(Codec0);
  BuildCodec1Setup(Codec1);
  TBoardModel Model;
  Model.Feed(CodecFrame(Codec0) + CodecFrame(Codec1));
  const TBoardState& State = Model.State();
  EXPECT_EQ(State.CodecFrames, 2u);
  EXPECT_EQ(State.ErrorCount, 0u);
  // The ten registers that both codecs share. With register 7, set for each codec below, that
  // makes eleven; the comparison of whole maps also fails if any other register is written.
  const std::map<int, int> Common{{15, 0},     {0, 0x117}, {1, 0x117}, {2, 0x1F9}, {3, 0x1F9}, {4, 0x012},
                                  {5, 0x001}, {6, 0},     {8, 0},     {9, 1}};
  std::map<int, int> Expected0 = Common, Expected1 = Common;
  Expected0[7] = 0x046;
  Expected1[7] = 0x006;
  EXPECT_EQ(State.CodecRegisters[0], Expected0);
  EXPECT_EQ(State.CodecRegisters[1], Expected1);
}

TEST(BoardModel, ACodecWordOfFifteenBitsIsAnErrorAtTheStateWhereTheSelectRose) {
  // Select codec 0, fifteen clock pulses, deselect.
  std::string Lines = "\x08";
  // Each turn changes only the lowest bit, from 08 to 09, which is one clock pulse. The 0D after
  // the loop ends the selection one bit short of a full 16-bit word.
  for (int i = 0; i < 15; ++i) Lines += "\x08\x09";
  Lines += "\x0D";
  TBoardModel Model;
  // The mute frame puts the codec frame at offset 8, so an offset counted from the start of the
  // frame, not of the stream, would be caught.
  Model.Feed(Bytes("1B 00 F1 02 00 01 1B 01") + CodecFrame(Lines));
  ASSERT_EQ(Model.State().ErrorCount, 1u);
  // The frame starts at 8; its line states at 9 on, the deselect is the last.
  EXPECT_EQ(Model.State().Errors[0].Offset, 9 + Lines.size() - 1);
  EXPECT_TRUE(Model.State().CodecRegisters[0].empty());
}

TEST(BoardModel, TellsItsObserverOfFramesAndErrorsInStreamOrder) {
  TBoardModel Model;
  Recorder Events;
  Model.SetObserver(&Events);
  // The mute frame fills 0 to 7, the stray byte is at 8, the six bytes of the bad frame are at 9
  // to 14, and the codec frame starts at 15.
  Model.Feed(Frame("F1 02 00 01") + Bytes("55") + Frame("F1 07") + CodecFrame("\x0C"));
  // Ends the stream. All frames are closed by then, so it must add no error of its own.
  Model.Finish();
  EXPECT_EQ(Events.Lines, (std::vector<std::string>{"0 mute on", "8 error", "9 error",
                                                     "15 codec frame of 1 line states: no register write"}));
}

// The errors a codec frame's line states make come after that frame's line,
// though they lie at later offsets inside it.
TEST(BoardModel, ACodecFramesErrorsAreToldAfterTheFrame) {
  std::string Lines = "\x08";  // select codec 0, fifteen clock pulses, deselect
  for (int i = 0; i < 15; ++i) Lines += "\x08\x09";
  Lines += "\x0D";
  TBoardModel Model;
  Recorder Events;
  Model.SetObserver(&Events);
  Model.Feed(CodecFrame(Lines) + Frame("F1 02 00 01"));
  ASSERT_EQ(Events.Lines.size(), 3u);
  EXPECT_EQ(Events.Lines[0].rfind("0 codec frame of 32 line states", 0), 0u) << Events.Lines[0];
  // The 32 states lie at offsets 1 to 32, so the deselect is at 32. The 04 at 33 closes the frame
  // and the mute frame starts at 34.
  EXPECT_EQ(Events.Lines[1], std::to_string(Lines.size()) + " error");
  EXPECT_EQ(Events.Lines[2], std::to_string(Lines.size() + 2) + " mute on");
  EXPECT_EQ(Model.State().ErrorCount, 1u);
}

TEST(BoardModel, KeepsABoundedNumberOfErrorsButCountsThemAll) {
  TBoardModel Model;
  std::string Faults;
  // Each 1B 04 is a pair that ends a codec frame when none is open, and makes one error.
  for (std::size_t i = 0; i < TBoardState::MaxStoredErrors + 500; ++i) Faults += Bytes("1B 04");
  Model.Feed(Faults);
  EXPECT_EQ(Model.State().ErrorCount, TBoardState::MaxStoredErrors + 500);
  // The list stops growing at the limit while the count goes on, so a long run of noise cannot use
  // up memory.
  EXPECT_EQ(Model.State().Errors.size(), TBoardState::MaxStoredErrors);
}

}  // namespace
