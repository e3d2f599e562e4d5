// The decoder reads the mixer's stream as the board's receiver does: the
// byte after each 0x1B decides, errors carry the offset of the byte where
// they show, and decoding goes on at the next frame start.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/stream_decoder.h"
#include "tests/support/hex_bytes.h"

using velquor::test::Bytes;
using velquor::test::Hex;

namespace {

// Writes every event as one line: "command@0 F1 02", "codec@5 C 8 9",
// "error@12 <message>".
class Recorder : public TStreamListener {
public:
  // Payload arrives with its escape pairs already undone, so "1B 1B 02" on the line is recorded as
  // "1B 02". An empty payload still leaves the blank after the offset, which is why the empty
  // frame is expected as "command@0 " with a trailing blank.
  void OnCommandFrame(std::uint64_t Offset, std::string_view Payload) override {
    Events.push_back("command@" + std::to_string(Offset) + " " + Hex(std::string(Payload)));
  }
  void OnCodecFrame(std::uint64_t Offset, std::string_view LineStates) override {
    std::string Codes;
    for (char Code : LineStates) {
      Codes += ' ';
      // The mask keeps the index within 0..15 even where char is signed and the code is negative.
      // It also drops the upper bits: 0x8C and 0x0C would both print as C, so this text does not
      // tell whether the decoder removed the high bit.
      Codes += "0123456789ABCDEF"[Code & 0xF];
    }
    Events.push_back("codec@" + std::to_string(Offset) + Codes);
  }
  // Exactly one blank separates the offset from the message; WithoutMessages cuts at that first
  // blank.
  void OnStreamError(std::uint64_t Offset, const std::string& Message) override {
    Events.push_back("error@" + std::to_string(Offset) + " " + Message);
  }
  // The three callbacks append to one list, so comparing it checks the order of frames and errors
  // relative to each other, not only their content.
  std::vector<std::string> Events;
};

// Decodes a stream handed over in one piece. Finish is part of the result: it is what turns a
// frame still open at the end of the bytes into an error event. The recorder is declared before
// the decoder that calls into it, so it outlives it.
std::vector<std::string> DecodeWhole(const std::string& Stream) {
  Recorder Events;
  TStreamDecoder Decoder(Events);
  Decoder.Feed(Stream);
  Decoder.Finish();
  return Events.Events;
}

// Stream is hex text in which the bars only separate groups and count for no byte. In "frames back
// to back" the first frame takes 8 bytes and the second 4, hence codec@8 and command@12.
struct FrameCase {
  const char* Name;
  const char* Stream;
  std::vector<std::string> Expected;
};

// The receiver's table, case by case, on streams without a fault.
const FrameCase GrammarCases[] = {
    {"command frame", "1B 00 | F1 02 00 01 | 1B 01", {"command@0 F1 02 00 01"}},
    {"escape pair is one payload byte", "1B 00 | 1B 1B 02 | 1B 01", {"command@0 1B 02"}},
    {"payload 1B 01 travels as 1B 1B 01", "1B 00 | F1 20 20 1B 1B 01 00 00 | 1B 01", {"command@0 F1 20 20 1B 01 00 00"}},
    {"escaped 1B right before the end", "1B 00 | F1 1B 1B | 1B 01", {"command@0 F1 1B"}},
    {"two escaped 1B in a row", "1B 00 | 1B 1B 1B 1B | 1B 01", {"command@0 1B 1B"}},
    {"payload 00 01 04 80 pass single", "1B 00 | 00 01 04 80 8F | 1B 01", {"command@0 00 01 04 80 8F"}},
    {"empty command frame", "1B 00 1B 01", {"command@0 "}},
    {"codec frame", "1B 8C 88 89 04", {"codec@0 C 8 9"}},
    {"codec frame of one line state", "1B 8F 04", {"codec@0 F"}},
    {"frames back to back",
     "1B 00 F1 02 00 00 1B 01 | 1B 8D 84 04 | 1B 00 F1 1B 01",
     {"command@0 F1 02 00 00", "codec@8 D 4", "command@12 F1"}},
};

// Each case gets a decoder of its own, so the offsets in the table count from that case's first
// byte.
TEST(StreamDecoder, FollowsTheReceiversTable) {
  for (const FrameCase& Case : GrammarCases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(DecodeWhole(Bytes(Case.Stream)), Case.Expected);
  }
}

// Expected holds offsets without texts, so that the wording is pinned only by MessagePart. Each
// row contains at least one error.
struct ErrorCase {
  const char* Name;
  const char* Stream;
  std::vector<std::string> Expected;  // frames as above; errors as "error@offset"
  const char* MessagePart;            // found in the (first) error's message
};

// Every error class: where it is reported, and where decoding picks up again.
const ErrorCase ErrorCases[] = {
    {"byte between frames", "55 | 1B 00 F1 1B 01", {"error@0", "command@1 F1"}, "byte 0x55 between frames"},
    {"a run of stray bytes is one error", "55 66 77 | 1B 00 F1 1B 01", {"error@0", "command@3 F1"}, "0x55"},
    {"1B 04 between frames", "1B 04 | 1B 8C 04", {"error@1", "codec@2 C"}, "byte 0x04 after 1B between frames"},
    {"1B 1B between frames keeps the second mark", "1B 1B 00 F1 1B 01", {"error@1", "command@1 F1"}, "0x1B after 1B"},
    {"byte after 1B inside a command frame",
     "1B 00 F1 1B 55 02 | 1B 00 F1 1B 01",
     {"error@4", "command@6 F1"},
     "byte 0x55 after 1B inside the command frame begun at offset 0"},
    {"line state outside 80..8F",
     "1B 8C 90 8C 04 | 1B 00 F1 1B 01",
     {"error@2", "command@5 F1"},
     "byte 0x90 inside the codec frame begun at offset 0"},
    {"line state 7F", "1B 8C 7F | 1B 8D 04", {"error@2", "codec@3 D"}, "0x7F"},
    {"command frame cut off by a new command frame",
     "1B 00 F1 02 | 1B 00 F1 1B 01",
     {"error@4", "command@4 F1"},
     "command frame begun at offset 0 cut off by a new command frame at offset 4"},
    {"command frame cut off by a codec frame",
     "1B 00 F1 | 1B 8C 04",
     {"error@3", "codec@3 C"},
     "command frame begun at offset 0 cut off by a codec frame"},
    {"codec frame cut off by a command frame",
     "1B 8C 88 | 1B 00 F1 1B 01",
     {"error@3", "command@3 F1"},
     "codec frame begun at offset 0 cut off"},
    {"stream ends inside a command frame", "1B 8C 04 | 1B 00 F1 02", {"codec@0 C", "error@7"}, "cut off before its 1B 01"},
    {"stream ends inside an escape", "1B 00 F1 1B", {"error@4"}, "inside the command frame begun at offset 0"},
    {"stream ends inside a codec frame", "1B 8C 88", {"error@3"}, "cut off before its 04"},
    {"stream ends after a 1B", "1B 00 F1 1B 01 | 1B", {"command@0 F1", "error@6"}, "right after a 1B at offset 5"},
};

// Takes the list by value, so the caller keeps the full messages for its own search. "error@4 byte
// 0x55 ..." becomes "error@4"; frame events pass unchanged, as the text after their blank is the
// data under test.
std::vector<std::string> WithoutMessages(std::vector<std::string> Events) {
  for (std::string& Event : Events)
    if (Event.rfind("error@", 0) == 0) Event = Event.substr(0, Event.find(' '));
  return Events;
}

TEST(StreamDecoder, ReportsEachErrorAtItsOffsetAndResynchronises) {
  for (const ErrorCase& Case : ErrorCases) {
    SCOPED_TRACE(Case.Name);
    const std::vector<std::string> Events = DecodeWhole(Bytes(Case.Stream));
    EXPECT_EQ(WithoutMessages(Events), Case.Expected);
    // Only the first error's text is searched, then the loop stops. A list without an error would
    // slip through here, but the comparison above has already failed in that case.
    for (const std::string& Event : Events)
      if (Event.rfind("error@", 0) == 0) {
        EXPECT_NE(Event.find(Case.MessagePart), std::string::npos) << Event;
        break;
      }
  }
}

// Finish reports the open frame at offset 3, the number of bytes fed so far, and does not restart
// the count: the next frame begins at 3 and the total ends at 3 + 3 = 6.
TEST(StreamDecoder, OffsetsCountOnAcrossFeedsAndAfterFinish) {
  Recorder Events;
  TStreamDecoder Decoder(Events);
  Decoder.Feed(Bytes("1B 00 F1"));
  Decoder.Finish();
  Decoder.Feed(Bytes("1B 8C 04"));
  EXPECT_EQ(WithoutMessages(Events.Events), (std::vector<std::string>{"error@3", "codec@3 C"}));
  EXPECT_EQ(Decoder.Offset(), 6u);
}

// All the cases above, one after the other: faults inside a longer stream.
std::string EveryCaseInOneStream() {
  std::string Stream;
  // Joined together, neighbouring cases can merge: the case ending in "1B 00 F1 1B" meets the next
  // one's 1B and the two become an escape pair. The tables' Expected lists therefore do not apply
  // here, and the test compares with a decode of the whole stream instead.
  for (const FrameCase& Case : GrammarCases) Stream += Bytes(Case.Stream);
  // The last error case ends in a lone 1B, so Finish has something to report on the joined stream
  // too.
  for (const ErrorCase& Case : ErrorCases) Stream += Bytes(Case.Stream);
  return Stream;
}

TEST(StreamDecoder, PiecesOfAnySizeDecodeAsTheWholeStream) {
  const std::string Stream = EveryCaseInOneStream();
  const std::vector<std::string> Whole = DecodeWhole(Stream);
  // Guards the comparisons below against passing on empty or nearly empty lists.
  ASSERT_GT(Whole.size(), 30u);

  Recorder ByteByByte;
  TStreamDecoder Single(ByteByByte);
  // One byte per call splits each two-byte mark and escape pair across feeds. The view points at
  // the loop variable, so its bytes are valid only during the call.
  for (char Byte : Stream) Single.Feed(std::string_view(&Byte, 1));
  Single.Finish();
  EXPECT_EQ(ByteByByte.Events, Whole);

  // The fixed seed makes a failing round repeat on the next run. The generator is shared by the
  // rounds, so each one goes on with new sizes.
  std::mt19937 Random(7);
  for (int Round = 0; Round < 20; ++Round) {
    Recorder Pieces;
    TStreamDecoder Decoder(Pieces);
    for (std::size_t At = 0; At < Stream.size();) {
      // Sizes run from 0 to 8, so empty feeds occur as well and must change nothing; the minimum
      // stops the last piece at the end of the stream.
      const std::size_t Size = std::min<std::size_t>(Stream.size() - At, Random() % 9);
      Decoder.Feed(std::string_view(Stream).substr(At, Size));
      At += Size;
    }
    Decoder.Finish();
    EXPECT_EQ(Pieces.Events, Whole) << "round " << Round;
  }
}

TEST(StreamDecoder, AnOversizedCommandFrameIsReportedOnceAndSkippedToItsEnd) {
  // Filler of 1B pairs keeps the escape tracking honest while skipping.
  std::string Frame = Bytes("1B 00");
  // Each turn adds three bytes on the line but two of payload, 1B and 01. The total is at least 15
  // payload bytes over the limit, and a skip that lost track of the pairs would take "1B 01" for
  // the frame's end.
  for (std::size_t i = 0; i < TStreamDecoder::MaxPayloadBytes / 2 + 8; ++i) Frame += Bytes("1B 1B 01");
  Frame += Bytes("1B 01");
  const std::vector<std::string> Events = DecodeWhole(Frame + Bytes("1B 00 F1 1B 01"));
  ASSERT_EQ(Events.size(), 2u);
  EXPECT_NE(Events[0].find("longer than"), std::string::npos) << Events[0];
  // The next frame is found exactly at the oversized frame's length, so the skip ended with its
  // end mark and swallowed nothing after it.
  EXPECT_EQ(Events[1], "command@" + std::to_string(Frame.size()) + " F1");
}

TEST(StreamDecoder, APlainPayloadMayFillTheLimitAndTheFirstByteBeyondItIsTheError) {
  const std::string Limit = Bytes("1B 00") + std::string(TStreamDecoder::MaxPayloadBytes, 'A') + Bytes("1B 01");
  std::vector<std::string> Events = DecodeWhole(Limit);
  ASSERT_EQ(Events.size(), 1u);
  // A search backwards from position 0 can match only at the start, so this is a prefix test; 41
  // is the code of 'A'.
  EXPECT_EQ(Events[0].rfind("command@0 41 41", 0), 0u) << Events[0].substr(0, 40);

  const std::string Over = Bytes("1B 00") + std::string(TStreamDecoder::MaxPayloadBytes + 1, 'A') + Bytes("1B 01");
  Events = DecodeWhole(Over + Bytes("1B 00 F1 1B 01"));
  ASSERT_EQ(Events.size(), 2u);
  // The two start bytes sit at offsets 0 and 1, so payload byte number n, counted from 0, is at 2
  // + n. The first one beyond the limit has n = MaxPayloadBytes.
  EXPECT_EQ(Events[0].rfind("error@" + std::to_string(2 + TStreamDecoder::MaxPayloadBytes) + " ", 0), 0u)
      << Events[0];
  EXPECT_EQ(Events[1], "command@" + std::to_string(Over.size()) + " F1");
}

TEST(StreamDecoder, AnOversizedCodecFrameIsReportedOnceAndSkippedToItsEnd) {
  const std::string Frame = "\x1B" + std::string(TStreamDecoder::MaxLineStates + 5, '\x8C') + "\x04";
  const std::vector<std::string> Events = DecodeWhole(Frame + Bytes("1B 8D 04"));
  ASSERT_EQ(Events.size(), 2u);
  // A codec frame has only the 1B ahead of its line states. State number n, counted from 0, is at
  // 1 + n, so the first one over the limit is at MaxLineStates + 1, and the four further ones
  // raise no error of their own.
  EXPECT_EQ(Events[0].rfind("error@" + std::to_string(TStreamDecoder::MaxLineStates + 1) + " ", 0), 0u) << Events[0];
  EXPECT_EQ(Events[1], "codec@" + std::to_string(Frame.size()) + " D");
}

}  // namespace
