// The MIDI rules without any MIDI system: the position laws, Mackie Control's
// messages and host handshake, the LCD's text, the learner, soft takeover, touch, coalescing and the inbox.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "midi/fader_touch.h"
#include "midi/learned_control.h"
#include "midi/mackie_host.h"
#include "midi/mackie_map.h"
#include "midi/midi_inbox.h"
#include "midi/midi_message.h"
#include "midi/position_law.h"
#include "midi/scribble_strips.h"
#include "midi/shown_state.h"
#include "midi/soft_takeover.h"

namespace {

using namespace std::chrono_literals;

// The braces in a test are the raw bytes as they come off the wire, status byte first. They go
// into a vector because ReadMidiMessage takes a pointer and a length, and a list may be cut short
// on purpose.
TMidiMessage Msg(std::initializer_list<unsigned char> bytes) {
  const std::vector<unsigned char> data(bytes);
  return ReadMidiMessage(data.data(), data.size());
}

// Built from a range and not from a literal, so zero bytes inside a message are kept; a C string
// would end at the first one.
std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

// The scale runs backwards: the largest value is position 0, the top, and 0 is position 1000. The
// cases agree with round(1000 * (16383 - value) / 16383): 16375 gives 0.49 and so 0, while 16374
// gives 0.55 and so 1. Values outside 0 to 16383 are held at the nearest end.
TEST(PositionLaw, FourteenBitValuesGiveTheExactPosition) {
  const struct {
    int Value, Position;
  } cases[] = {{16383, 0}, {0, 1000}, {8192, 500}, {8191, 500}, {16382, 0}, {16375, 0}, {16374, 1},
               {13663, 166}, {8, 1000}, {9, 999}, {-5, 1000}, {20000, 0}};
  for (const auto& c : cases) EXPECT_EQ(PositionOf14Bit(c.Value), c.Position) << c.Value;
}

// The same reversed scale with 127 in place of 16383. One step is about 7.9 positions, so 64 gives
// 1000 * 63 / 127 = 496.06, rounded to 496, and no value lands on 500.
TEST(PositionLaw, SevenBitValuesGiveTheExactPosition) {
  const struct {
    int Value, Position;
  } cases[] = {{127, 0}, {0, 1000}, {64, 496}, {63, 504}, {1, 992}, {126, 8}, {200, 0}};
  for (const auto& c : cases) EXPECT_EQ(PositionOf7Bit(c.Value), c.Position) << c.Value;
}

// The way back is round(16383 * (1000 - position) / 1000): position 166 gives 13663.4 and so
// 13663, and 500 gives 8191.5, rounded up to 8192.
TEST(PositionLaw, MotorValueOfEveryPositionReadsBackAsThatPosition) {
  const struct {
    int Position, Value;
  } cases[] = {{0, 16383}, {1000, 0}, {500, 8192}, {166, 13663}, {1, 16367}, {999, 16}};
  for (const auto& c : cases) EXPECT_EQ(FourteenBitOfPosition(c.Position), c.Value) << c.Position;
  // One position is about 16.4 values wide, so rounding to a whole value can't shift the position
  // that is read back. Without this round trip a motor move echoed by the device would look like a
  // new position.
  for (int position = kSliderPositionMin; position <= kSliderPositionMax; ++position)
    ASSERT_EQ(PositionOf14Bit(FourteenBitOfPosition(position)), position);
}

TEST(MidiMessage, BytesReadAndWritten) {
  EXPECT_EQ(Msg({0xE3, 0x7F, 0x7F}), (TMidiMessage{TMidiKind::PitchBend, 4, 0, 16383}));
  // Pitch bend carries its low seven bits first: 0x01 + 0x40 * 128 = 8193. The channel is the
  // status byte's low half plus one, so 0xE0 is channel 1.
  EXPECT_EQ(Msg({0xE0, 0x01, 0x40}), (TMidiMessage{TMidiKind::PitchBend, 1, 0, 8193}));
  // A note-on with velocity 0 is a release, as MIDI defines it. Code that reads messages can then
  // look at the kind alone.
  EXPECT_EQ(Msg({0x90, 0x68, 0x00}), (TMidiMessage{TMidiKind::NoteOff, 1, 0x68, 0}));
  EXPECT_EQ(Msg({0x8F, 0x10, 0x40}), (TMidiMessage{TMidiKind::NoteOff, 16, 0x10, 0x40}));
  EXPECT_EQ(Msg({0xB2, 0x07, 0x64}), (TMidiMessage{TMidiKind::ControlChange, 3, 7, 100}));
  EXPECT_EQ(Msg({0xB2, 0x07}).Kind, TMidiKind::Other);        // cut short
  EXPECT_EQ(Msg({0xB2, 0x87, 0x00}).Kind, TMidiKind::Other);  // a status byte as data
  EXPECT_EQ(Msg({0xF8}).Kind, TMidiKind::Other);
  EXPECT_EQ(Msg({0xC0, 0x01, 0x00}).Kind, TMidiKind::Other);
  // Writing reverses the reading: channel 9 becomes 0xE8, and 13663 is split into 95 (low seven
  // bits) and 106 (high seven bits), since 106 * 128 + 95 = 13663.
  EXPECT_EQ(PitchBendBytes(9, 13663), Bytes({0xE8, 13663 & 0x7F, 13663 >> 7}));
  EXPECT_EQ(NoteOnBytes(1, 0x18, 0x7F), Bytes({0x90, 0x18, 0x7F}));
  EXPECT_EQ(ControlChangeBytes(16, 39, 5), Bytes({0xBF, 39, 5}));
}

TEST(Mackie, SurfaceMessagesBecomeMixerActions) {
  using mackie::TAction;
  // Move's third field is the position, SelectMonitor's fourth is the source from 1 to 5, and
  // Park's fifth is the strip from 1 to 8. Where the action concerns no mixer control, Ch1 is just
  // the default value that the comparison needs. An empty action means that the message is
  // ignored.
  const struct {
    TMidiMessage Message;
    TAction Action;
  } cases[] = {
      {Msg({0xE0, 0x7F, 0x7F}), {TAction::Move, TMixerControl::Ch1, 0, 0}},
      {Msg({0xE3, 0x00, 0x00}), {TAction::Move, TMixerControl::Ch4, 1000, 0}},
      {Msg({0xE4, 0x00, 0x40}), {TAction::Move, TMixerControl::Monitor, 500, 0}},
      {Msg({0xE8, 0x00, 0x40}), {TAction::Move, TMixerControl::Sum, 500, 0}},
      {Msg({0xE5, 0x00, 0x40}), {}},  // strips 6 to 8 have no fader here
      {Msg({0x90, 0x68, 0x7F}), {TAction::Touch, TMixerControl::Ch1, 0, 0}},
      {Msg({0x90, 0x6C, 0x7F}), {TAction::Touch, TMixerControl::Monitor, 0, 0}},
      {Msg({0x90, 0x70, 0x7F}), {TAction::Touch, TMixerControl::Sum, 0, 0}},
      {Msg({0x90, 0x70, 0x00}), {TAction::Release, TMixerControl::Sum, 0, 0}},
      {Msg({0x90, 0x6D, 0x7F}), {}},  // an unused strip's fader touched: nothing
      {Msg({0x90, 0x6D, 0x00}), {TAction::Park, TMixerControl::Ch1, 0, 0, 6}},  // let go: back to the bottom
      {Msg({0x90, 0x6F, 0x00}), {TAction::Park, TMixerControl::Ch1, 0, 0, 8}},
      {Msg({0x90, 0x18, 0x7F}), {TAction::SelectMonitor, TMixerControl::Ch1, 0, 1}},
      {Msg({0x90, 0x1C, 0x7F}), {TAction::SelectMonitor, TMixerControl::Ch1, 0, 5}},
      {Msg({0x90, 0x1C, 0x00}), {}},  // a button's release
      {Msg({0x90, 0x1D, 0x7F}), {}},
      {Msg({0x90, 0x10, 0x7F}), {TAction::ToggleMute, TMixerControl::Ch1, 0, 0}},
      {Msg({0x90, 0x14, 0x7F}), {TAction::ToggleMute, TMixerControl::Ch1, 0, 0}},  // strip 5's MUTE too
      {Msg({0x90, 0x15, 0x7F}), {}},  // strip 6's does nothing
      {Msg({0x90, 0x12, 0x00}), {}},
      {Msg({0x91, 0x10, 0x7F}), {}},  // buttons are on channel 1
      {Msg({0xB0, 0x07, 0x7F}), {}},
  };
  // The failure text gives the note or controller number; for the pitch bend rows it is 0, so
  // there the printed action has to tell them apart.
  for (const auto& c : cases) EXPECT_EQ(mackie::ReadAction(c.Message), c.Action) << int(c.Message.Number);
}

TEST(Mackie, ConnectShowsEveryFaderThenEveryLed) {
  TMixerState picture;
  // The order is Ch1 to Ch4, the sum, then the monitor. The sum's 250 therefore goes out on
  // channel 9 (0xE8) as 12287, before the monitor's 999 on channel 5 (0xE4) as 16.
  picture.Positions = {0, 1000, 500, 166, 250, 999};
  picture.MonitorSource = 5;
  picture.Muted = true;
  const std::string expected = Bytes({0xE0, 0x7F, 0x7F, 0xE1, 0x00, 0x00, 0xE2, 0x00, 0x40, 0xE3, 13663 & 0x7F,
                                      13663 >> 7, 0xE8, 12287 & 0x7F, 12287 >> 7, 0xE4, 16, 0,
                                      0xE5, 0, 0, 0xE6, 0, 0, 0xE7, 0, 0,  // strips 6 to 8 parked
                                      0x90, 0x18, 0, 0x90, 0x19, 0, 0x90, 0x1A, 0, 0x90, 0x1B, 0, 0x90, 0x1C, 0x7F,
                                      0x90, 0x10, 0x7F, 0x90, 0x11, 0x7F, 0x90, 0x12, 0x7F, 0x90, 0x13, 0x7F,
                                      0x90, 0x14, 0x7F});
  // These LEDs are switched off explicitly, strip by strip: strip 6 gets notes 0x05, 0x0D, 0x15
  // and 0x1D with velocity 0, then strips 7 and 8 follow.
  std::string dark;  // strips 6 to 8: REC, SOLO, MUTE, SELECT
  for (int strip = 5; strip < 8; ++strip)
    for (int first : {0x00, 0x08, 0x10, 0x18}) dark += Bytes({0x90, static_cast<unsigned char>(first + strip), 0});
  // The whole string is compared, so the order counts as well as the content: mixer faders, parked
  // faders, SELECT LEDs, MUTE LEDs, then the dark strips. A new message in SurfaceBytes has to be
  // added here at its exact place.
  EXPECT_EQ(mackie::SurfaceBytes(picture), expected + dark);
  // Let go of: the lit LEDs out, no fader moved.
  EXPECT_EQ(mackie::GoodbyeBytes(), Bytes({0x90, 0x18, 0, 0x90, 0x19, 0, 0x90, 0x1A, 0, 0x90, 0x1B, 0, 0x90, 0x1C, 0,
                                           0x90, 0x10, 0, 0x90, 0x11, 0, 0x90, 0x12, 0, 0x90, 0x13, 0, 0x90, 0x14, 0}));
}

// The header is four bytes long, so the body starts at index 4. Callers add longer content with
// insert: at 6 after a two-byte body, at 7 after a three-byte one, in both cases just before the
// closing 0xF7.
std::string Sysex(std::initializer_list<unsigned char> body) {
  return Bytes({0xF0, 0x00, 0x00, 0x66}) + Bytes(body) + Bytes({0xF7});
}

TEST(MackieHost, AQueryIsAnsweredWithItsSerialAndTheResponseToItsChallenge) {
  using mackie::THostAnswer;
  EXPECT_EQ(mackie::DeviceQueryBytes(0x14), Sysex({0x14, 0x00}));
  const std::string serial = "VQ12345";
  // Puts the seven-byte serial and the challenge between the command byte 0x01 and the end byte.
  // With a four-byte challenge the message is 4 + 2 + 7 + 4 + 1 = 18 bytes long.
  const auto query = [&](unsigned char model, std::initializer_list<unsigned char> challenge) {
    return Sysex({model, 0x01}).insert(6, serial + Bytes(challenge));
  };
  // Worked out by hand from the surface's check.
  const THostAnswer reply = mackie::ReadHostMessage(query(0x14, {0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(reply.Kind, THostAnswer::Reply);
  // The reply repeats the query's model and serial, changes the command from 0x01 to 0x02 and puts
  // the four response bytes where the challenge was.
  EXPECT_EQ(reply.Bytes, Sysex({0x14, 0x02}).insert(6, serial + Bytes({0x75, 0x56, 0x4B, 0x1F})));
  EXPECT_EQ(mackie::ResponseCode(Bytes({0, 0, 0, 0})), Bytes({0x0A, 0x00, 0x00, 0x70}));
  // An extender is answered as itself.
  const THostAnswer extender = mackie::ReadHostMessage(query(0x15, {1, 2, 3, 4}));
  // The model has to be carried through from the query: it is both in the answer's own field and
  // in the fifth byte of the reply.
  EXPECT_EQ(extender.Model, 0x15);
  EXPECT_EQ(extender.Bytes.substr(0, 6), Bytes({0xF0, 0, 0, 0x66, 0x15, 0x02}));

  const THostAnswer online = mackie::ReadHostMessage(Sysex({0x14, 0x03}).insert(6, serial));
  EXPECT_EQ(online.Kind, THostAnswer::Online);
  // Each entry breaks one rule and keeps the others, so a failure points at the check that went
  // missing. In the last one the full message is 14 bytes, and taking 13 removes just the 0xF7.
  const std::string ignored[] = {
      Sysex({0x14, 0x04}).insert(6, serial),                // a connection error
      query(0x14, {1, 2, 3}),                               // a challenge cut short
      Bytes({0xF0, 0x00, 0x00, 0x67, 0x14, 0x03}) + serial + Bytes({0xF7}),  // another maker
      Sysex({0x42, 0x03}).insert(6, serial),                // another model
      Sysex({0x14, 0x03}).insert(6, serial).substr(0, 13),  // no end
  };
  for (const std::string& bytes : ignored) EXPECT_EQ(mackie::ReadHostMessage(bytes).Kind, THostAnswer::None);
}

// The text is 112 characters: two rows of 56, each with eight cells of seven. The blank of 21
// covers the last three cells of a row, and the lower row starts at index 56.
TEST(ScribbleStrips, NamesOnTopGainsBelowMutedWhileMutedStrips6To8Blank) {
  TMixerState picture;
  picture.Positions = {0, 1000, 500, 166, 250, 999};  // the sum (250) has no cell
  const std::string blank(21, ' ');
  const std::string top = std::string(" Ch. 1 ") + " Ch. 2 " + " Ch. 3 " + " Ch. 4 " + "  Mon  " + blank;
  // The gains fit 12 - 0.072 * position: 500 gives -24,0, and 166 gives 0.048, shown as 0,0. The
  // fifth cell is the monitor's, so it shows -59,9 from 999 and not the sum's value.
  EXPECT_EQ(mackie::ScribbleText(picture, ","),
            top + " 12,0  " + " -60,0 " + " -24,0 " + "  0,0  " + " -59,9 " + blank);
  EXPECT_EQ(mackie::ScribbleText(picture, ".").substr(56, 7), " 12.0  ");
  // A locale's decimal sign may lie outside ASCII; a point then takes its place. One wider
  // character would also shift every cell after it.
  EXPECT_EQ(mackie::ScribbleText(picture, QString(QChar(0x066B))).substr(56, 7), " 12.0  ") << "ASCII only";
  picture.Muted = true;
  // Mute replaces the gains in all five used cells, while the names above stay and the unused
  // cells remain blank.
  std::string muted;
  for (int strip = 0; strip < 5; ++strip) muted += " MUTED ";
  EXPECT_EQ(mackie::ScribbleText(picture, "."), top + muted + blank);
}

// Show both compares and remembers, so each call here depends on the ones before it.
TEST(ScribbleStrips, OnlyCellsThatChangedAreWrittenAfterTheFirstWholeLcd) {
  mackie::TScribbleShown shown;
  std::string text(112, ' ');
  text.replace(0, 7, " Ch. 1 ");
  // The byte after the command 0x12 is the offset at which the text starts; 0x00 with 112
  // characters fills both rows.
  EXPECT_EQ(shown.Show(0x14, text), Sysex({0x14, 0x12, 0x00}).insert(7, text));
  EXPECT_EQ(shown.Show(0x14, text), "");
  text.replace(56, 7, " -24.0 ");
  // Index 70 is the third cell of the lower row, since 56 + 2 * 7 = 70. It is sent as offset 0x46,
  // and the first cell of that row as 0x38.
  text.replace(63 + 7, 7, " MUTED ");
  EXPECT_EQ(shown.Show(0x14, text),
            Sysex({0x14, 0x12, 0x38}).insert(7, " -24.0 ") + Sysex({0x14, 0x12, 0x46}).insert(7, " MUTED "));
  shown.Forget();
  // The text is the same as in the last call, so it is Forget that brings the full write back: 4
  // header bytes, 3 for model, command and offset, 112 characters and the end byte make 120.
  EXPECT_EQ(shown.Show(0x15, text).size(), 120u) << "unknown: the whole LCD";
  EXPECT_EQ(mackie::BlankLcdBytes(0x14), Sysex({0x14, 0x12, 0x00}).insert(7, std::string(112, ' ')));
}

TEST(Learner, TellsTheKindOfControlFromItsMessages) {
  // A controller is settled by its second message: the same number again means a 7-bit control,
  // the number plus 32 on the same channel means a 14-bit pair, named by its lower number (2 then
  // 34 gives 2). A different number starts the wait afresh, as 7, 8, 8 shows. Pitch bend is
  // settled at once. For a button, controllers are passed over even when repeated.
  const struct {
    bool ForFader;
    std::vector<TMidiMessage> Messages;
    std::optional<TLearnedControl> Learned;
  } cases[] = {
      {true, {Msg({0xE2, 0, 0x40})}, TLearnedControl{TLearnedKind::PitchBend, 3, 0}},
      {true, {Msg({0xB0, 7, 1}), Msg({0xB0, 7, 2})}, TLearnedControl{TLearnedKind::ControlChange, 1, 7}},
      {true, {Msg({0xB1, 2, 1}), Msg({0xB1, 34, 9})}, TLearnedControl{TLearnedKind::ControlChange14, 2, 2}},
      {true, {Msg({0xB0, 40, 1}), Msg({0xB0, 40, 2})}, TLearnedControl{TLearnedKind::ControlChange, 1, 40}},
      {true, {Msg({0xB0, 7, 1})}, std::nullopt},  // once is not enough: a pair may follow
      {true, {Msg({0xB0, 7, 1}), Msg({0xB0, 8, 1}), Msg({0xB0, 8, 2})},
       TLearnedControl{TLearnedKind::ControlChange, 1, 8}},
      {true, {Msg({0x90, 0x68, 0x7F}), Msg({0x90, 60, 0x7F})}, std::nullopt},  // faders take no notes
      {false, {Msg({0xB0, 7, 1}), Msg({0xB0, 7, 1}), Msg({0x99, 36, 100})},
       TLearnedControl{TLearnedKind::Note, 10, 36}},
      {false, {Msg({0x80, 36, 0})}, std::nullopt},  // a release teaches nothing
  };
  for (const auto& c : cases) {
    // Each case needs its own learner, because a learner remembers the controller it has seen
    // once.
    TControlLearner learner(c.ForFader);
    std::optional<TLearnedControl> learned;
    // Feeding stops at the first result, so what a learner does after it has answered isn't
    // covered here.
    for (const TMidiMessage& m : c.Messages)
      if (!learned) learned = learner.Feed(m);
    EXPECT_EQ(learned, c.Learned) << c.Messages.size();
  }
}

TEST(LearnedControl, ReadsItsOwnMessagesOnly) {
  // An empty result means that the message belongs to another control; the channel and the number
  // both have to match.
  TLearnedReader cc({TLearnedKind::ControlChange, 1, 7});
  EXPECT_EQ(cc.Read(Msg({0xB0, 7, 127})), 0);
  EXPECT_EQ(cc.Read(Msg({0xB0, 7, 0})), 1000);
  EXPECT_EQ(cc.Read(Msg({0xB1, 7, 0})), std::nullopt);
  EXPECT_EQ(cc.Read(Msg({0xB0, 8, 0})), std::nullopt);
  // A 14-bit control comes as two messages, so the reader keeps the MSB between calls and gives a
  // position after each half.
  TLearnedReader pair({TLearnedKind::ControlChange14, 1, 2});
  EXPECT_EQ(pair.Read(Msg({0xB0, 2, 0x40})), 500);       // the MSB alone: LSB 0
  EXPECT_EQ(pair.Read(Msg({0xB0, 34, 0x01})), 500);      // 8193
  EXPECT_EQ(pair.Read(Msg({0xB0, 2, 0x7F})), 8);         // 16256 until its LSB comes
  EXPECT_EQ(pair.Read(Msg({0xB0, 34, 0x7F})), 0);
  // A new MSB clears the old LSB. If the 0x7F from the line before were kept, the value would be
  // 127 and the position 992, and the control could not reach the bottom by its MSB alone.
  EXPECT_EQ(pair.Read(Msg({0xB0, 2, 0x00})), 1000);
  EXPECT_EQ(pair.Read(Msg({0xB0, 34, 0x7F})), 992);      // 127: round(1000 * 16256 / 16383)
  TLearnedReader note({TLearnedKind::Note, 1, 60});
  // A press reads as position 0 whatever its velocity, and a release gives nothing, so a button
  // acts once per press.
  EXPECT_EQ(note.Read(Msg({0x90, 60, 0x40})), 0);
  EXPECT_EQ(note.Read(Msg({0x90, 60, 0x00})), std::nullopt);
  EXPECT_TRUE(TLearnedReader({TLearnedKind::PitchBend, 2, 0}).HasMotor());
  EXPECT_FALSE(cc.HasMotor());
}

// Both directions are held together here: LearnedControlText and ReadLearnedControlText have to
// change as a pair, or stored assignments no longer read back.
TEST(LearnedControl, TextRoundTripsAndDamagedTextsAreRefused) {
  for (const TLearnedControl control : {TLearnedControl{TLearnedKind::ControlChange, 16, 127},
                                        TLearnedControl{TLearnedKind::ControlChange14, 1, 31},
                                        TLearnedControl{TLearnedKind::PitchBend, 9, 0},
                                        TLearnedControl{TLearnedKind::Note, 1, 0},
                                        TLearnedControl{TLearnedKind::ControlChange, 2, 7, false},
                                        TLearnedControl{TLearnedKind::PitchBend, 3, 0, false}})
    EXPECT_EQ(ReadLearnedControlText(LearnedControlText(control)), control) << LearnedControlText(control);
  // The last word is written just when feedback is off; with feedback on, the text has no word for
  // it.
  EXPECT_EQ(LearnedControlText({TLearnedKind::Note, 1, 60, false}), "note 1 60 nofeedback");
  EXPECT_TRUE(ReadLearnedControlText("cc 1 7")->Feedback) << "kept before feedback could be turned off";
  // Channels run from 1 to 16 and numbers from 0 to 127. A 14-bit control stops at 31, because its
  // LSB uses the number plus 32. Pitch bend takes no number, and nofeedback is accepted just as
  // the last word, after the complete control.
  for (const char* text : {"", "cc", "cc 1", "cc 0 7", "cc 17 7", "cc 1 128", "cc14 1 32", "pitchbend 1 5",
                           "note 1 60 x", "knob 1 2", "cc -1 7", "cc 1 7.5", "cc 1 7 nofeedback x",
                           "pitchbend nofeedback"})
    EXPECT_EQ(ReadLearnedControlText(text), std::nullopt) << text;
}

// A device can show only its own steps, so feedback picks the nearest one: for the 7-bit control,
// position 167 gives 127 * 0.833 = 105.8 and so 106, which reads back as 165.
TEST(LearnedControl, FeedbackIsTheValueThatReadsBackNearestThePosition) {
  const TLearnedControl cc{TLearnedKind::ControlChange, 3, 7};
  const TLearnedControl pair{TLearnedKind::ControlChange14, 2, 1};
  const TLearnedControl bend{TLearnedKind::PitchBend, 5, 0};
  const TLearnedControl note{TLearnedKind::Note, 10, 40};
  EXPECT_EQ(PositionBytes(cc, 0), Bytes({0xB2, 7, 127}));
  EXPECT_EQ(PositionBytes(cc, 1000), Bytes({0xB2, 7, 0}));
  EXPECT_EQ(PositionBytes(cc, 167), Bytes({0xB2, 7, 106}));
  // The MSB goes out first, on controller 1, and the LSB second, on 1 + 32 = 33. TLearnedReader
  // clears the LSB at each MSB, so in the other order the fine half would be lost.
  EXPECT_EQ(PositionBytes(pair, 500), Bytes({0xB1, 1, 0x40, 0xB1, 33, 0}));
  EXPECT_EQ(PositionBytes(bend, 0), Bytes({0xE4, 0x7F, 0x7F}));
  // A note has no position to show, so it gives no bytes; its lamp is driven by LightBytes, which
  // uses a note-on with velocity 0 for dark.
  EXPECT_EQ(PositionBytes(note, 0), "");
  EXPECT_EQ(LightBytes(note, true), Bytes({0x99, 40, 127}));
  EXPECT_EQ(LightBytes(note, false), Bytes({0x99, 40, 0}));
  for (int position = 0; position <= 1000; ++position) {
    const std::string bytes = PositionBytes(cc, position);
    // The third byte is the controller's value. Half a 7-bit step is 1000 / 127 / 2 = 3.94
    // positions, so 4 is the tightest whole limit that holds for every position.
    EXPECT_LE(std::abs(PositionOf7Bit(static_cast<unsigned char>(bytes[2])) - position), 4) << position;
  }
}

TEST(SoftTakeover, NoEffectUntilTheControlReachesOrPassesTheFader) {
  // Passing means that two messages in a row lie on either side of the fader, as 499 and 501 do
  // around 500. A first message has none before it, so 520 alone does not take over. Once the
  // control has taken over it keeps the fader: 300 is still followed after 501. A tolerance of 4
  // lets 504 count as meeting 500.
  const struct {
    int Tolerance;
    int Fader;
    std::vector<int> Hardware;
    std::vector<bool> Follows;
  } cases[] = {
      {0, 500, {100, 200, 400, 499, 501, 300}, {false, false, false, false, true, true}},  // passes from above
      {0, 500, {900, 800, 600, 500, 520}, {false, false, false, true, true}},             // meets it
      {4, 500, {900, 504, 700}, {false, true, true}},                                       // within a step
      {0, 500, {520}, {false}},                                                             // first message, apart
      {0, 0, {0}, {true}},
      {0, 1000, {992, 1000}, {false, true}},
  };
  for (const auto& c : cases) {
    // One object serves the whole row of messages, since the result depends on the previous
    // position and on whether the control has already taken over.
    TSoftTakeover takeover(c.Tolerance);
    for (std::size_t i = 0; i < c.Hardware.size(); ++i)
      EXPECT_EQ(takeover.Follow(c.Hardware[i], c.Fader), c.Follows[i]) << c.Fader << " at " << c.Hardware[i];
  }
}

TEST(SoftTakeover, FaderMovedElsewhereLetsGoUntilPassedAgain) {
  TSoftTakeover takeover;
  EXPECT_TRUE(takeover.Follow(300, 300));
  // The control has moved on to 310 while the fader is still given as 300; a control that has
  // taken over isn't asked to match again.
  EXPECT_TRUE(takeover.Follow(310, 300));
  // Without LetGo the next message would pull the fader from 700 down to the control's 320 in one
  // jump.
  takeover.LetGo();                        // the mouse took the fader to 700
  EXPECT_FALSE(takeover.Follow(320, 700));
  EXPECT_FALSE(takeover.Follow(690, 700));
  // The step from 690 to 705 passes 700, so control returns here.
  EXPECT_TRUE(takeover.Follow(705, 700));
}

TEST(FaderTouch, TouchedFaderGetsNoMotorMovesAndItsPositionOnRelease) {
  TFaderTouch touch;
  EXPECT_TRUE(touch.MayMove(TMixerControl::Ch2));
  touch.Touch(TMixerControl::Ch2);
  EXPECT_FALSE(touch.MayMove(TMixerControl::Ch2));
  EXPECT_TRUE(touch.MayMove(TMixerControl::Ch1));
  // Release says whether the fader was held. True is the sign to send the position that was held
  // back during the touch; a stray release gives false, so nothing is sent for it.
  EXPECT_TRUE(touch.Release(TMixerControl::Ch2));
  EXPECT_TRUE(touch.MayMove(TMixerControl::Ch2));
  EXPECT_FALSE(touch.Release(TMixerControl::Ch2));  // a release without a touch
  touch.Touch(TMixerControl::Sum);
  // Clear forgets the touches without any release, so a fader whose release never comes isn't left
  // blocked.
  touch.Clear();
  EXPECT_TRUE(touch.MayMove(TMixerControl::Sum));
}

TEST(ShownState, OnlyWhatDiffersFromWhatTheDeviceLastShowedIsSent) {
  // One state runs through all the cases below, so their order matters: each starts from what the
  // one before it left behind. A case put in between can change the later results.
  TShownState shown;
  struct TCase {
    const char* What;
    std::function<bool(TShownState&)> Show;
    bool Send;
  };
  // Show returns whether to send and also records the value as shown. HandMoved records without
  // sending, so 500 is not echoed but the return to 168 is. Unknown differs from every value,
  // which is why even mute off is sent the first time. The case after ForgetAll joins its calls
  // with && because both must send; the last joins them with || because none may.
  const TCase cases[] = {
      {"a fader never shown", [](TShownState& s) { return s.Show(TMixerControl::Ch2, 167); }, true},
      {"the same position again", [](TShownState& s) { return s.Show(TMixerControl::Ch2, 167); }, false},
      {"another fader", [](TShownState& s) { return s.Show(TMixerControl::Sum, 167); }, true},
      {"a new position", [](TShownState& s) { return s.Show(TMixerControl::Ch2, 168); }, true},
      {"where a hand put it", [](TShownState& s) { s.HandMoved(TMixerControl::Ch2, 500); return s.Show(TMixerControl::Ch2, 500); }, false},
      {"back where it was shown before the hand", [](TShownState& s) { return s.Show(TMixerControl::Ch2, 168); }, true},
      {"a held fader is unknown", [](TShownState& s) { s.Forget(TMixerControl::Ch2); return s.Show(TMixerControl::Ch2, 168); }, true},
      {"a source", [](TShownState& s) { return s.ShowMonitorSource(3); }, true},
      {"the same source", [](TShownState& s) { return s.ShowMonitorSource(3); }, false},
      {"mute", [](TShownState& s) { return s.ShowMuted(false); }, true},
      {"the same mute", [](TShownState& s) { return s.ShowMuted(false); }, false},
      {"everything unknown", [](TShownState& s) { s.ForgetAll(); return s.ShowMuted(false) && s.Show(TMixerControl::Sum, 167); }, true},
      {"the whole picture shown", [](TShownState& s) { s.ShowAll(TMixerState{}); return s.Show(TMixerControl::Ch1, kSliderPositionMax) || s.ShowMonitorSource(kMonitorSourceNone) || s.ShowMuted(false); }, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Show(shown), c.Send) << c.What;
}

TEST(Inbox, OnlyTheMessagesThatTheMixerReadsAreKept) {
  TMidiInbox inbox(3, nullptr);
  // Three bytes with a pitch bend status: the ordinary short message that has to come through
  // unchanged.
  const unsigned char message[] = {0xE0, 1, 2};
  PostMidiMessage(inbox, message, sizeof message);
  // An empty message must leave no entry, or TakeAll would hand out an empty string.
  PostMidiMessage(inbox, message, 0);
  // A surface's handshake is kept; a sysex dump is not.
  const std::string query = Sysex({0x14, 0x01}).insert(6, std::string(11, 'q'));
  PostMidiMessage(inbox, reinterpret_cast<const unsigned char*>(query.data()), query.size());
  // The same header and model as the query, but another command and 207 bytes in all.
  const std::string dump = Sysex({0x14, 0x7E}).insert(6, std::string(200, 'd'));
  PostMidiMessage(inbox, reinterpret_cast<const unsigned char*>(dump.data()), dump.size());
  // Both kept messages come out whole and in the order in which they were posted.
  EXPECT_EQ(inbox.TakeAll(), (std::vector<std::string>{std::string(message, message + 3), query}));
  EXPECT_EQ(inbox.Dropped(), 0u) << "what is not read is not counted as dropped either";
}

}  // namespace
