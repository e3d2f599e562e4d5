// The board as an analyser, without a window: the frame log (bounded, kinds
// for its filters, times), the latest bytes kept for the views, the codec
// registers as bit fields, and the waveform writer's own decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/codec_fields.h"
#include "board/frame_log.h"
#include "board/stream_history.h"
#include "board/vcd_writer.h"
#include "tests/board/link_on_pty.h"

using namespace velquor::test;
using namespace std::string_literals;

namespace {

// The bytes of a coefficient write: its value frame and its index frame.
std::string Coefficient(int Index, std::uint32_t Value) {
  // The value frame opens here with an empty index. With no escape in the value it is 12 bytes:
  // two of marker, four fixed, four of value and two that end it.
  std::string Bytes = "\x1B\x00\xF1\x00\x20\x00"s;
  // The value goes out least significant byte first, so 1 is sent as 01 00 00 00.
  for (int Shift = 0; Shift < 32; Shift += 8) {
    const char Byte = static_cast<char>(Value >> Shift);
    Bytes += Byte;
    // A value byte equal to the marker byte is sent twice, or it would read as the start of a
    // marker. Value 27 therefore makes a value frame of 13 bytes.
    if (Byte == 0x1B) Bytes += Byte;
  }
  // The first two bytes end the value frame, the rest open the index frame.
  Bytes += "\x1B\x01\x1B\x00\xF1\x00\x20\x20"s;
  // Index is not escaped, so it must not be 27.
  Bytes += static_cast<char>(Index);
  Bytes += "\x01\x00\x00\x1B\x01"s;
  return Bytes;
}

// Log is built from Model and History, so both have to stay declared above it. Model is given the
// address of Log, so a LoggedBoard must not be copied or moved.
struct LoggedBoard {
  TBoardModel Model;
  TStreamHistory History;
  TFrameLog Log{Model, History, TFrameLog::MinCapacity};
  LoggedBoard() { Model.SetObserver(&Log); }
  void Feed(const std::string& Bytes, double TimeNs = 0) {
    // The read's time reaches the log through History alone, so History must have the bytes before
    // Model reports the frames in them.
    History.Append(Bytes, TimeNs);
    Model.Feed(Bytes);
  }
};

TEST(FrameLogTest, EachFrameAndErrorIsAnEntryOfItsKindWithItsOffsetLengthAndText) {
  LoggedBoard Board;
  LinkOnPty Link;
  ASSERT_TRUE(Link.Connected());
  SendStartUp(Link.Processor());
  // The extra byte lies outside any frame and gives the one error entry at the end.
  Board.Feed(Link.Take() + "\x41"s);
  const auto& Entries = Board.Log.Entries();
  ASSERT_EQ(Entries.size(), 2u + 26u + 1u);  // two codec frames, 26 command frames, one error
  EXPECT_EQ(Entries[0].Kind, TLogKind::Codec);
  EXPECT_EQ(Entries[0].Offset, 0u);
  EXPECT_EQ(Entries[0].Length, 583u + 2u);
  EXPECT_EQ(Entries[1].Offset, 585u);
  EXPECT_EQ(Entries[2].Kind, TLogKind::Program);
  // Each entry's bytes lie back to back: every length is the frame's bytes on the wire.
  for (std::size_t i = 1; i + 1 < Entries.size(); ++i)
    EXPECT_EQ(Entries[i].Offset + Entries[i].Length, Entries[i + 1].Offset) << i << ": " << Entries[i].Text;
  // Coefficient 4 is a monitor selector: its value frame is labelled so too.
  int Selectors = 0, Coefficients = 0;
  for (const TLogEntry& Entry : Entries) {
    Selectors += Entry.Kind == TLogKind::Selector;
    Coefficients += Entry.Kind == TLogKind::Coefficient;
  }
  // Indexes 4 to 8 are the five selectors, which leaves seven gains, and each write is two frames:
  // 10 and 14 entries. With the program frame before them and the mute frame after them that makes
  // the 26 command frames.
  EXPECT_EQ(Selectors, 2 * 5);
  EXPECT_EQ(Coefficients, 2 * 7);
  EXPECT_EQ(Entries[Entries.size() - 2].Kind, TLogKind::Mute);
  EXPECT_EQ(Entries.back().Kind, TLogKind::Error);
  // The error takes up no length of its own. The loop above has already checked that its offset is
  // where the mute frame ends, which is the stray byte's place.
  EXPECT_EQ(Entries.back().Length, 0u);
  EXPECT_NE(Entries.back().Text.find("error: byte 0x41 between frames"), std::string::npos) << Entries.back().Text;
}

TEST(FrameLogTest, KeepsTheNewestFramesAndCountsTheOlderOnes) {
  LoggedBoard Board;
  // Each write adds two entries, so 100 writes add 200, of which the older 100 must go. Value 27
  // also takes the escaped path here.
  for (int i = 0; i < 100; ++i) Board.Feed(Coefficient(9, static_cast<std::uint32_t>(i)));
  EXPECT_EQ(Board.Log.Entries().size(), TFrameLog::MinCapacity);
  EXPECT_EQ(Board.Log.Added(), 200u);
  EXPECT_EQ(Board.Log.Dropped(), 100u);
  EXPECT_NE(Board.Log.Entries().back().Text.find("coefficient 9 (sum gain"), std::string::npos)
      << Board.Log.Entries().back().Text;
  Board.Log.SetCapacity(0);  // below the least: the least
  EXPECT_EQ(Board.Log.Capacity(), TFrameLog::MinCapacity);
}

TEST(FrameLogTest, AFrameIsTimedByTheReadItCameInAndTheLineRateAfterIt) {
  LoggedBoard Board;
  const std::string Write = Coefficient(0, 1);  // two frames of 12 bytes
  Board.Feed(Write, 5e9);
  ASSERT_EQ(Board.Log.Entries().size(), 2u);
  // An entry's time is that of its first byte: the first frame has the read's time, the second
  // starts 12 bytes later on the line.
  EXPECT_DOUBLE_EQ(Board.Log.Entries()[0].TimeNs, 5e9);
  EXPECT_DOUBLE_EQ(Board.Log.Entries()[1].TimeNs, 5e9 + 12 * LineByteNs);
  // A read that comes before the line could have brought it is timed by the line.
  Board.Feed(Write, 5e9 + 1);
  // The second read is stamped 1 ns after the first, but the 24 bytes before it still need their
  // time on the line, so the later of the two times counts.
  EXPECT_DOUBLE_EQ(Board.Log.Entries()[2].TimeNs, 5e9 + 24 * LineByteNs);
}

TEST(StreamHistoryTest, KeepsTheLatestBytesAcrossTheRingsEnd) {
  // Offsets count from the start of the stream, not of the ring: after 7 + 7 bytes in a ring of
  // 10, offsets 4 to 13 remain.
  TStreamHistory History(10);
  History.Append("0123456", 0);
  History.Append("789abcd", 0);
  EXPECT_EQ(History.Begin(), 4u);
  EXPECT_EQ(History.End(), 14u);
  EXPECT_EQ(History.Read(4, 100), "456789abcd");
  EXPECT_EQ(History.Read(12, 5), "cd");
  // A read that starts before Begin gives nothing at all, even though offset 4 is still kept; one
  // that runs past End, as above, is only cut short.
  EXPECT_EQ(History.Read(3, 2), "");  // no longer kept
  History.Append("ABCDEFGHIJKLMNOP", 0);  // longer than the ring
  // The end is now 14 + 16 = 30, so the ten bytes kept start at 20.
  EXPECT_EQ(History.Begin(), 20u);
  EXPECT_EQ(History.Read(20, 10), "GHIJKLMNOP");
}

TEST(CodecFieldsTest, TheMixersValuesReadAsTheCodecsMapSaysTheySelect) {
  const struct {
    int Register, Value;
    const char* Field;
    const char* Meaning;
  } Cases[] = {
      {0, 0x117, "volume", "0x17: +0.0 dB"},
      {0, 0x117, "load both channels", "both channels at once"},
      {0, 0x117, "mute", "not muted"},
      {2, 0x1F9, "volume", "0x79: +0.0 dB"},
      {2, 0x1F9, "zero-cross detection", "on"},
      {2, 0x12F, "volume", "0x2F: muted"},
      {1, 0x11F, "volume", "0x1F: +12.0 dB"},
      {4, 0x012, "microphone mute", "muted"},
      {4, 0x012, "DAC select", "DAC to the output"},
      {4, 0x012, "ADC input", "line input"},
      {5, 0x001, "ADC high-pass filter control", "set"},
      {6, 0x000, "DAC", "powered"},
      {7, 0x046, "format", "I2S"},
      {7, 0x046, "word length", "20 bits"},
      {7, 0x046, "master mode", "master (drives its clocks)"},
      {7, 0x006, "master mode", "slave"},
      {8, 0x000, "base oversampling rate", "256 fs"},
      {9, 0x001, "interface", "active"},
      {15, 0x000, "reset", "0 resets the codec"},
      {9, 0x101, "bit 8", "set (no field of the map)"},
      {12, 0x0AB, "value", "0x0AB"},
  };
  // Found makes a missing or renamed field fail; without it the loop would compare nothing and
  // pass.
  for (const auto& Case : Cases) {
    bool Found = false;
    for (const codec_fields::TField& Field : codec_fields::FieldsOf(Case.Register, Case.Value)) {
      if (Field.Name != Case.Field) continue;
      Found = true;
      EXPECT_EQ(Field.Meaning, Case.Meaning) << "R" << Case.Register << " " << Case.Field;
    }
    EXPECT_TRUE(Found) << "R" << Case.Register << " has no field " << Case.Field;
  }
  EXPECT_EQ(codec_fields::BitText(0x117), "1 0001 0111");
}

TEST(CodecFieldsTest, TheFieldsOfARegisterCoverEachBitOnce) {
  // The value sets all nine bits. The first check rejects a bit claimed by two fields, the last
  // one a bit claimed by none.
  for (const int Register : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15}) {
    int Covered = 0;
    for (const codec_fields::TField& Field : codec_fields::FieldsOf(Register, 0x1FF)) {
      EXPECT_EQ(Covered & codec_fields::FieldMask(Field), 0) << "R" << Register << " " << Field.Name;
      Covered |= codec_fields::FieldMask(Field);
    }
    EXPECT_EQ(Covered, 0x1FF) << "R" << Register;
  }
}

// The writer's text, gathered whole.
struct VcdText {
  // Text must stay declared before Writer, whose sink appends to it. The sink holds this object's
  // address, so a VcdText must not be copied or moved.
  std::string Text;
  TVcdWriter Writer{[this](std::string_view Piece) {
                      Text += Piece;
                      return true;
                    },
                    [](std::uint64_t Offset) { return static_cast<double>(Offset) * LineByteNs; }, 0, "test"};
};

// Each time's value changes, sorted.
std::vector<std::pair<std::string, std::vector<std::string>>> ChangesByTime(const std::string& Text) {
  // A line starting with # opens a new time and the lines after it belong to that time. Whatever
  // comes before the first time is left out.
  std::vector<std::pair<std::string, std::vector<std::string>>> Changes;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    // The last line may lack its newline.
    if (End == std::string::npos) End = Text.size();
    const std::string Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line[0] == '#') Changes.emplace_back(Line, std::vector<std::string>{});
    else if (!Changes.empty()) Changes.back().second.push_back(Line);
    Start = End + 1;
  }
  for (auto& Change : Changes) std::sort(Change.second.begin(), Change.second.end());
  return Changes;
}

TEST(VcdWriterTest, FindsTheCodecWordsWhateverPiecesTheStreamComesIn) {
  LinkOnPty Link;
  ASSERT_TRUE(Link.Connected());
  SendStartUp(Link.Processor());
  const std::string Capture = Link.Take();
  VcdText Whole, ByteByByte;
  Whole.Writer.Feed(Capture);
  ASSERT_TRUE(Whole.Writer.Finish());
  // Single bytes split every marker, escape and codec word across calls, so the writer has to
  // carry its state from one Feed to the next.
  for (const char Byte : Capture) ByteByByte.Writer.Feed(std::string_view(&Byte, 1));
  ASSERT_TRUE(ByteByByte.Writer.Finish());
  // The same changes at the same times (their order within one time is free).
  EXPECT_TRUE(ChangesByTime(Whole.Text) == ChangesByTime(ByteByByte.Text));
  // Each pair is the codec and its 16-bit word, with the register in the top seven bits and the
  // value in the low nine: 0x0E46 is register 7 with 0x046. The two codecs differ only in that
  // word, the second being slave with 0x0E06.
  const std::vector<std::pair<int, int>> Expected = {
      {0, 0x1E00}, {0, 0x0117}, {0, 0x0317}, {0, 0x05F9}, {0, 0x07F9}, {0, 0x0812}, {0, 0x0A01}, {0, 0x0C00},
      {0, 0x0E46}, {0, 0x1000}, {0, 0x1201}, {1, 0x1E00}, {1, 0x0117}, {1, 0x0317}, {1, 0x05F9}, {1, 0x07F9},
      {1, 0x0812}, {1, 0x0A01}, {1, 0x0C00}, {1, 0x0E06}, {1, 0x1000}, {1, 0x1201}};
  EXPECT_EQ(Whole.Writer.Words(), Expected);
  // Time only goes forward.
  long long Last = -1;
  std::size_t At = 0;
  while ((At = Whole.Text.find("\n#", At)) != std::string::npos) {
    const long long Time = std::stoll(Whole.Text.substr(At + 2));
    // Strictly greater, so a time may not be written twice either. Last starts at -1 to let time 0
    // pass.
    EXPECT_GT(Time, Last);
    Last = Time;
    // Steps past the newline just found, or the search would find it again without end.
    ++At;
  }
  // The last change must lie within one percent of the capture's end on the line, which shows that
  // the writer decoded all the way through.
  EXPECT_GT(Last, static_cast<long long>(Capture.size() * LineByteNs * 0.99));
}

TEST(VcdWriterTest, ASinkThatFailsIsToldFromFinish) {
  TVcdWriter Writer([](std::string_view) { return false; }, [](std::uint64_t Offset) { return Offset * LineByteNs; }, 0, "");
  // The sink refuses every piece, and the failure has to be remembered until Finish reports it.
  Writer.Feed(Coefficient(1, 2));
  EXPECT_FALSE(Writer.Finish());
}

}  // namespace
