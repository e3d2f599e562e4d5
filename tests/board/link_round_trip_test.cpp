// What the real link sends over a real pseudo-terminal, the board recovers
// exactly: random command sequences with 0x1B bytes forced into addresses,
// indices, values and program words, and codec register writes in between.
#include <gtest/gtest.h>

#include <random>
#include <variant>

#include "board/board_model.h"
#include "board/codec_sampler.h"
#include "board/stream_decoder.h"
#include "codec/codec_interface.h"
#include "tests/support/hex_bytes.h"
#include "tests/board/link_on_pty.h"

using velquor::test::Hex;
using velquor::test::LinkOnPty;

namespace {

// Stands first in each command payload that RandomSession expects, since LinkOnPty gives the
// processor this same address.
constexpr std::uint8_t A = LinkOnPty::BoardAddress;

// Holds what is left of a write on the board: codec 0 or 1, a 7-bit register and a 9-bit value.
struct RegisterWrite {
  int Codec, Register, Value;
  bool operator==(const RegisterWrite&) const = default;
};
// One frame as the board should see it: a command payload, or the register
// writes of one codec frame.
using Frame = std::variant<std::string, std::vector<RegisterWrite>>;

// The leading word keeps the two kinds of frame apart when the test compares them as text. Value
// 0x046 for register 7 of codec 0 prints as "codec 0:7=70".
std::string PrintFrame(const Frame& F) {
  if (const auto* Payload = std::get_if<std::string>(&F)) return "command " + Hex(*Payload);
  std::string Text = "codec";
  for (const RegisterWrite& W : std::get<std::vector<RegisterWrite>>(F)) {
    Text += ' ';
    Text += std::to_string(W.Codec) + ":" + std::to_string(W.Register) + "=" + std::to_string(W.Value);
  }
  return Text;
}

// Decodes frames and codec writes into the same shape as the expectation.
class Receiver : public TStreamListener, public TCodecListener {
public:
  // The payload is copied into a string because Frames is read long after this call has returned.
  void OnCommandFrame(std::uint64_t, std::string_view Payload) override { Frames.emplace_back(std::string(Payload)); }
  void OnCodecFrame(std::uint64_t Offset, std::string_view LineStates) override {
    // Apply reports back through OnRegisterWrite while the loop runs, so Writes must be emptied
    // first and copied into Frames afterwards; otherwise a frame would also hold the writes of the
    // one before.
    Writes.clear();
    for (std::size_t i = 0; i < LineStates.size(); ++i)
      Sampler.Apply(static_cast<std::uint8_t>(LineStates[i]), Offset + 1 + i);
    Frames.push_back(Writes);
  }
  void OnStreamError(std::uint64_t Offset, const std::string& Message) override {
    Errors.push_back(std::to_string(Offset) + " " + Message);
  }
  void OnRegisterWrite(std::uint64_t, int Codec, int Register, int Value) override {
    Writes.push_back({Codec, Register, Value});
  }
  // Sampler errors join the decoder's, so one check of Errors covers both.
  void OnCodecError(std::uint64_t Offset, const std::string& Message) override { OnStreamError(Offset, Message); }

  // One sampler serves all frames, so the line levels carry over from one codec frame to the next.
  TCodecSampler Sampler{*this};
  std::vector<RegisterWrite> Writes;
  std::vector<Frame> Frames;
  std::vector<std::string> Errors;
};

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void AppendLE(std::string& S, std::uint32_t V) {
  for (int Byte = 0; Byte < 4; ++Byte) S += static_cast<char>((V >> (8 * Byte)) & 0xFF);
}

// Drives the link with random commands and writes down, from the payload
// tables of the link, what the board must see and hold.
class RandomSession {
public:
  RandomSession(TFPGAVelquor& Processor, unsigned Seed) : FProcessor(Processor), FRandom(Seed) {}

  // Each operation both drives the link and records its expectation, so Expected stands in sending
  // order.
  void Run(int Operations) {
    for (int i = 0; i < Operations; ++i) {
      switch (FRandom() % 4) {
        case 0: Mute(); break;
        case 1: Coefficient(); break;
        case 2: Program(); break;
        default: Codecs(); break;
      }
    }
  }

  std::vector<Frame> Expected;
  // Only the fields that the operations change are filled in; the address and the counts are not,
  // so the test compares field by field.
  TBoardState Final;

private:
  // A byte that is 0x1B one time in three.
  std::uint8_t Byte() { return FRandom() % 3 == 0 ? 0x1B : static_cast<std::uint8_t>(FRandom()); }
  std::uint32_t Word() {
    std::uint32_t W = 0;
    for (int i = 0; i < 4; ++i) W = (W << 8) | Byte();
    return W;
  }

  void Mute() {
    const bool Muted = FRandom() % 2;
    FProcessor.SetMute(Muted);
    // The braces build the string from single characters, which keeps the zero bytes.
    Expected.push_back(std::string{static_cast<char>(A), 0x02, 0x00, static_cast<char>(Muted ? 1 : 0)});
    Final.Muted = Muted;
  }

  void Coefficient() {
    // One index in four is 0x1B, 0x11B or 0x21B, the rest 0 to 299. Only the low byte is expected
    // on the wire, so 0x11B lands on coefficient 27 and 299 on 43.
    const int Index = FRandom() % 4 == 0 ? 0x1B + 0x100 * static_cast<int>(FRandom() % 3) : static_cast<int>(FRandom() % 300);
    const auto Value = static_cast<std::int32_t>(Word());
    FProcessor.WriteCoefficient(Index, Value);
    std::string ValuePayload{static_cast<char>(A), 0x00, 0x20, 0x00};
    AppendLE(ValuePayload, static_cast<std::uint32_t>(Value));
    Expected.push_back(ValuePayload);
    // One coefficient takes two frames, the value first and then the index that it goes to.
    Expected.push_back(std::string{static_cast<char>(A), 0x00, 0x20, 0x20, static_cast<char>(Index & 0xFF), 0x01, 0, 0});
    // A later write to the same low byte replaces the earlier value, as it must on the board.
    Final.Coefficients[Index & 0xFF] = Value;
  }

  void Program() {
    // Start addresses of the coefficient registers would make a coefficient write.
    std::uint16_t Start;
    do Start = static_cast<std::uint16_t>(Byte() << 8 | Byte());
    while (Start == 0x2000 || Start == 0x2020);
    TProgramImage Image{Start, {}};
    FProcessor.BeginProgram(Start);
    std::string Payload{static_cast<char>(A), 0x00, static_cast<char>(Start >> 8), static_cast<char>(Start & 0xFF)};
    // Draws 0 to 59 words; with none, the expected payload is just the four header bytes and the
    // program is an empty image.
    for (std::uint32_t n = FRandom() % 60; n > 0; --n) {
      Image.Words.push_back(Word());
      FProcessor.ProgramWord(Image.Words.back());
      AppendLE(Payload, Image.Words.back());
    }
    FProcessor.EndProgram();
    Expected.push_back(Payload);
    Final.Program = Image;
  }

  void Codecs() {
    TCodecInterface Interface;
    std::string Sequence, One;
    std::vector<RegisterWrite> Writes;
    for (std::uint32_t n = 1 + FRandom() % 4; n > 0; --n) {
      // Half the writes go to codec 0, the others to a number from 1 to 255, all of which count as
      // codec 1 below.
      const auto Codec = static_cast<std::uint8_t>(FRandom() % 2 ? 0 : 1 + FRandom() % 255);
      const auto Register = static_cast<std::uint8_t>(FRandom());
      const auto Value = static_cast<std::uint16_t>(FRandom());
      Interface.WriteRegister(Codec, Register, Value, One);
      // This relies on WriteRegister replacing the contents of One; if it appended, earlier writes
      // would be sent again.
      Sequence += One;
      const int Board = Codec == 0 ? 0 : 1;
      // Seven register bits and nine value bits fill the 16-bit word, so higher bits are dropped:
      // register 0x9B is expected as 0x1B and value 0xFFFF as 0x1FF.
      Writes.push_back({Board, Register & 0x7F, Value & 0x1FF});
      Final.CodecRegisters[static_cast<std::size_t>(Board)][Register & 0x7F] = Value & 0x1FF;
    }
    FProcessor.SendCodecSequence(Sequence);
    // The whole sequence goes out in one call and is expected as one frame, however many writes it
    // holds.
    Expected.push_back(Writes);
  }

  TFPGAVelquor& FProcessor;
  std::mt19937 FRandom;
};

TEST(LinkRoundTrip, TheBoardRecoversEveryRandomSequenceExactly) {
  for (unsigned Seed = 1; Seed <= 12; ++Seed) {
    SCOPED_TRACE(testing::Message() << "seed " << Seed);
    LinkOnPty Link;
    ASSERT_TRUE(Link.Connected());
    RandomSession Session(Link.Processor(), Seed);
    Session.Run(60);
    const std::string Wire = Link.Take();

    Receiver Board;
    TStreamDecoder Decoder(Board);
    Decoder.Feed(Wire);
    Decoder.Finish();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Board.Errors.empty()) << Board.Errors.front();
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // count.
    ASSERT_EQ(Board.Frames.size(), Session.Expected.size());
    for (std::size_t i = 0; i < Board.Frames.size(); ++i)
      ASSERT_EQ(PrintFrame(Board.Frames[i]), PrintFrame(Session.Expected[i])) << "frame " << i;

    // The same bytes, one at a time, leave the model in the state the session built.
    TBoardModel Model;
    for (char Byte : Wire) Model.Feed(std::string_view(&Byte, 1));
    Model.Finish();
    const TBoardState& State = Model.State();
    EXPECT_EQ(State.ErrorCount, 0u);
    EXPECT_EQ(State.Address, A);
    EXPECT_EQ(State.Muted, Session.Final.Muted);
    EXPECT_EQ(State.Coefficients, Session.Final.Coefficients);
    // Also has to be fatal: past it, a program on the board means that Final has one to
    // dereference too.
    ASSERT_EQ(State.Program.has_value(), Session.Final.Program.has_value());
    if (State.Program) {
      EXPECT_EQ(State.Program->Start, Session.Final.Program->Start);
      EXPECT_EQ(State.Program->Words, Session.Final.Program->Words);
    }
    EXPECT_EQ(State.CodecRegisters, Session.Final.CodecRegisters);
  }
}

}  // namespace
