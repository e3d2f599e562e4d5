// The mixer window on the offscreen platform, with COM1 a real
// pseudo-terminal: what each control and the start-up put on the wire.
#include "app/mix_demo.h"
#include "app/window_title.h"

#include <QComboBox>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "serial/comselect.h"
#include "serial/simple232.h"
#include "tests/app/mixer_window.h"
#include "tests/support/startup_answerer.h"

using namespace velquor::test;

namespace {

// Prepares act for the port dialog and returns at once, so it has to be called before the window
// is created: the dialog runs inside that call and gives the test no chance to step in. The
// function is captured by value because it is used after this one has returned. If some other
// window shows first, the test fails and act is not called.
void InPortDialog(std::function<void(TfrmComSelect&)> act) {
  WhenModalShows([act](QWidget* modal) {
    auto* form = qobject_cast<TfrmComSelect*>(modal);
    ASSERT_NE(form, nullptr) << "the first modal window is not the port dialog";
    act(*form);
  });
}

TEST(MixerWindowTitleTest, TheTitleNamesTheLinkThenTheSceneWithItsUnsavedMark) {
  // The second case has the unsaved mark set but no scene: the star belongs to a scene's name, so
  // none is shown. The cases without a port number read "no board" and still name the scene.
  struct {
    TMixerTitleParts parts;
    const char* title;
  } const cases[] = {
      {{1, {}, false}, "Velquor Mixer Demo - COM1"},
      {{9, {}, true}, "Velquor Mixer Demo - COM9"},
      {{std::nullopt, {}, false}, "Velquor Mixer Demo - no board"},
      {{1, "bring-up.vq", false}, "Velquor Mixer Demo - COM1 - bring-up.vq"},
      {{1, "bring-up.vq", true}, "Velquor Mixer Demo - COM1 - bring-up.vq*"},
      {{std::nullopt, "bring-up.vq", true}, "Velquor Mixer Demo - no board - bring-up.vq*"},
  };
  for (const auto& c : cases) EXPECT_EQ(MixerWindowTitle(c.parts).toStdString(), c.title);
}

TEST_F(MixerWindowTest, StartupSendsCodecFramesProgramAndSevenRounds) {
  StartMixer();
  const std::string wire = Wire();
  // 1170 bytes for the codecs, 180 for the program and 2016 for the rounds, 3366 in all. It is an
  // assertion because the cuts below rely on the length; substr throws when its start lies past
  // the end.
  ASSERT_EQ(wire.size(), 2 * 585 + 180 + 7 * 288u);
  // The frames lie at 0, 585 and 1170, and the rounds begin at 1350. Other tests in this file cut
  // the wire at the same places.
  const std::string codec0 = wire.substr(0, 585), codec1 = wire.substr(585, 585), program = wire.substr(1170, 180);
  EXPECT_EQ(codec0.substr(0, 6), "\x1B\x88\x88\x88\x88\x89");
  EXPECT_EQ(codec1.substr(0, 6), "\x1B\x84\x84\x84\x84\x85");
  // The last three of the 585 bytes. The two codec frames end alike and differ in their
  // beginnings.
  EXPECT_EQ(codec0.substr(582), "\x8F\x8F\x04");
  EXPECT_EQ(codec1.substr(582), "\x8F\x8F\x04");
  // The length is given because the bytes contain zeros, at which a plain literal would end after
  // the second byte.
  EXPECT_EQ(program.substr(0, 14), std::string("\x1B\x00\xF1\x00\x00\x00\x00\x00\x00\x80\x00\x00\xF0\x20", 14));
  // The last six of the 180 bytes, from 174 on, so that a program frame cut short or run together
  // with the first round would be noticed.
  EXPECT_EQ(program.substr(174), std::string("\x00\x00\x00\x01\x1B\x01", 6));
  EXPECT_EQ(wire.substr(1350), StartupRounds());
  for (const char* label : {"lbCh1", "lbCh2", "lbCh3", "lbCh4", "lbSum", "lbMon"})
    EXPECT_EQ(Label(label), ExpectedLabel("0.0 dB")) << label;
  // The start-up chooses no monitor source, so none of the five buttons may look chosen.
  for (const char* button : {"rbMon1", "rbMon2", "rbMon3", "rbMon4", "rbMonMix"})
    EXPECT_FALSE(Control<QRadioButton>(button)->isChecked()) << button;
}

TEST_F(MixerWindowTest, MuteAndUnmuteToggleTheCaptionAndSendTheMuteFrame) {
  StartMixer();
  Wire();
  auto* mute = Control<QPushButton>("btMute");
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_EQ(mute->text(), "Unmute");
  // The two mute frames differ only in their sixth byte, 01 for mute and 00 for unmute. The
  // caption names what the next click will do, so it reads "Unmute" while the mixer is muted.
  EXPECT_EQ(Wire(), std::string("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8));
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_EQ(mute->text(), "Mute");
  EXPECT_EQ(Wire(), std::string("\x1B\x00\xF1\x02\x00\x00\x1B\x01", 8));
}

TEST_F(MixerWindowTest, ResetAfterMuteSendsOnlyTheProgramFrame) {
  StartMixer();
  // Taken from this start-up's own bytes, so the test compares the reset with what was really sent
  // and needs no copy of the program.
  const std::string program = Wire().substr(1170, 180);
  auto* mute = Control<QPushButton>("btMute");
  QTest::mouseClick(mute, Qt::LeftButton);
  Wire();
  QTest::mouseClick(Control<QPushButton>("btReset"), Qt::LeftButton);
  // The whole wire is compared, which rules out codec frames, a round or a mute frame beside the
  // program.
  EXPECT_EQ(Wire(), program);
  // The reset leaves the window's mute as it was; the button still offers to unmute.
  EXPECT_EQ(mute->text(), "Unmute");
}

// One key press and what must follow from it: the slider's new position, the value of channel 2 in
// the round, and the text of its label.
struct KeyCase {
  Qt::Key key;
  int position;
  std::int32_t value;
  const char* label;
};

TEST_F(MixerWindowTest, SliderKeysMoveTheThumbInTheirDirectionAndSendARoundOnPressAndOnRelease) {
  StartMixer();
  Wire();
  // The cases build on each other and their order matters: from 166 the thumb goes to 167, 166,
  // 165, 167 and 165. One position is about 0.07 dB, so 166 and 167 both read 0.0 dB while their
  // values in the round differ.
  const KeyCase cases[] = {
      {Qt::Key_Down, 167, kAt167, "0.0 dB"},      // down: quieter
      {Qt::Key_Up, 166, kAt166, "0.0 dB"},        // up: louder
      {Qt::Key_Up, 165, kAt165, "0.1 dB"},
      {Qt::Key_PageDown, 167, kAt167, "0.0 dB"},  // page step 2
      {Qt::Key_PageUp, 165, kAt165, "0.1 dB"},
  };
  auto* slider = Control<QSlider>("tbCh2");
  // Puts the slider in the place of one the user has tabbed to or clicked before using the keys.
  slider->setFocus();
  for (const KeyCase& c : cases) {
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(slider->value(), c.position);
    // The press moves the thumb, the release ends the move: two equal rounds.
    const std::string round = Round(Values({kAt166, c.value, kAt166, kAt166, kAt166, kAt166}));
    EXPECT_EQ(Wire(), round + round) << c.position;
    EXPECT_EQ(Label("lbCh2"), ExpectedLabel(c.label));
  }
}

TEST_F(MixerWindowTest, TheEndOfADragSendsTwoMoreRoundsAtTheSamePosition) {
  StartMixer();
  Wire();
  auto* slider = Control<QSlider>("tbMon");
  // Does by calls what a mouse drag does: the thumb is taken, moved and let go. Letting go brings
  // the two further rounds, though the position no longer changes.
  slider->setSliderDown(true);
  slider->setSliderPosition(1000);
  slider->setSliderDown(false);
  // The move, then the thumb's final position and the end of the move.
  const std::string bottom = Round(Values({kAt166, kAt166, kAt166, kAt166, kAt166, kBottom}));
  EXPECT_EQ(Wire(), bottom + bottom + bottom);
  EXPECT_EQ(Label("lbMon"), ExpectedLabel("-60.0 dB"));
}

TEST_F(MixerWindowTest, ChoosingTheMixSetsOnlyItsSelectorAndRecheckingSendsNothing) {
  StartMixer();
  Wire();
  auto* mix = Control<QRadioButton>("rbMonMix");
  QTest::mouseClick(mix, Qt::LeftButton);
  // The gains are those of the start-up and only the selector differs, so choosing a source leaves
  // the faders alone.
  EXPECT_EQ(Wire(), Round(Values({kAt166, kAt166, kAt166, kAt166, kAt166, kAt166}, 5)));
  QTest::mouseClick(mix, Qt::LeftButton);
  // The button is already checked, so the click changes nothing, and a source that stays the same
  // is not sent again.
  EXPECT_EQ(Wire(), "");
  QTest::mouseClick(Control<QRadioButton>("rbMon3"), Qt::LeftButton);
  EXPECT_FALSE(mix->isChecked());
  EXPECT_EQ(Wire(), Round(Values({kAt166, kAt166, kAt166, kAt166, kAt166, kAt166}, 3)));
}

TEST_F(MixerWindowTest, TheWindowsStateFollowsWhatItSent) {
  StartMixer();
  Wire();
  // Starts from a default state and sets only the positions, so the first comparison also covers
  // the monitor source and the mute at their defaults. From here on the test repeats on this copy
  // what it does to the window.
  TMixerState expected;
  expected.Positions.fill(166);
  EXPECT_EQ(FWindow->State(), expected);
  Control<QSlider>("tbSum")->setValue(250);
  expected.Position(TMixerOutput::Sum) = 250;
  QTest::mouseClick(Control<QRadioButton>("rbMon2"), Qt::LeftButton);
  expected.MonitorSource = kMonitorSourceCh2;
  EXPECT_EQ(FWindow->State(), expected);
  // Both changes are read in one go. The second round still carries the sum at 250, as a round
  // repeats the values set before and not just the latest one.
  EXPECT_EQ(Wire(), Round(Values({kAt166, kAt166, kAt166, kAt166, 8408526, kAt166})) +
                        Round(Values({kAt166, kAt166, kAt166, kAt166, 8408526, kAt166}, 2)));
  QTest::mouseClick(Control<QPushButton>("btMute"), Qt::LeftButton);
  expected.Muted = true;
  EXPECT_EQ(FWindow->State(), expected);
}

TEST_F(MixerWindowTest, SliderNotificationsWithin50msOfStartupAreIgnored) {
  StartMixer();
  Wire();
  // StartMixer() leaves the clock 1000 ticks after the window was created, so this is the moment
  // from which the guard counts.
  const std::int64_t created = FTick - 1000;
  auto* slider = Control<QSlider>("tbCh1");
  // Both edges are included: 50 ticks after the start-up is still ignored, and so is a clock that
  // reads earlier than the start-up. At 51 the slider counts again.
  for (std::int64_t offset : {-50, 0, 50}) {
    FTick = created + offset;
    // The value has to differ each time, as a QSlider reports nothing when it is set to the value
    // it has. The thumb goes from 166 to 169 here while the label and the wire stay as they were.
    slider->setValue(slider->value() + 1);
    EXPECT_EQ(Wire(), "") << offset;
    EXPECT_EQ(Label("lbCh1"), ExpectedLabel("0.0 dB"));
  }
  FTick = created + 51;
  // Only the move after the guard reaches the round, and it carries the position of that moment.
  slider->setValue(1000);
  EXPECT_EQ(Wire(), Round(Values({kBottom, kAt166, kAt166, kAt166, kAt166, kAt166})));
  EXPECT_EQ(Label("lbCh1"), ExpectedLabel("-60.0 dB"));
}

TEST_F(MixerWindowTest, AStartupAtTickZeroStillSendsTheStartupGains) {
  // A 32-bit tick count that wrapped near zero would have ignored all six
  // start-up notifications and sent -60 dB for sliders standing at 166.
  FTick = 0;
  TStartupAnswerer answerer;
  CreateWindow();
  // Only the rounds are of interest, so the 1350 bytes of codecs and program before them are
  // skipped.
  EXPECT_EQ(Wire().substr(1350), StartupRounds());
}

TEST_F(MixerWindowTest, StartupOpensThePortChosenInTheDialog) {
  PseudoTerminal com3;
  // The places in the table give the port numbers: the first is COM1, the second is left empty and
  // the third is COM3. COM1 stays on the usual line, so bytes sent there by mistake would show up
  // in Wire().
  ScopedPortTable table({FBoard.DevicePath(), "", com3.DevicePath()});
  // Has to come before CreateWindow(), which shows the dialog and returns only when it has been
  // answered.
  InPortDialog([](TfrmComSelect& form) {
    form.cbComPort->setCurrentIndex(form.cbComPort->findText("COM3"));
    QTest::mouseClick(form.btOK, Qt::LeftButton);
  });
  CreateWindow();
  const std::string wire = com3.ReadUntilQuiet(60);
  EXPECT_EQ(wire.size(), 2 * 585 + 180 + 7 * 288u);
  EXPECT_EQ(wire.substr(1350), StartupRounds());
  EXPECT_EQ(Wire(), "") << "bytes reached COM1, which was not chosen";
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM3");
}

TEST_F(MixerWindowTest, CancelSendsNothingAndTheWindowStillWorks) {
  // With false the port dialog is cancelled, so the window runs without a line.
  StartMixer(false);
  auto* mute = Control<QPushButton>("btMute");
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_EQ(mute->text(), "Unmute");
  Control<QSlider>("tbCh1")->setValue(250);
  EXPECT_EQ(Label("lbCh1"), ExpectedLabel("-6.0 dB"));
  EXPECT_EQ(Wire(), "");
  // No port was opened at all, which an empty wire alone would not prove.
  EXPECT_EQ(ComHandle, win32::kInvalidHandle);
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - no board");
}

TEST_F(MixerWindowTest, ConnectSendsTheChosenPortTheMixerAsItStands) {
  StartMixer(false);
  // Changed while there is no board, so the later connection has something to send that differs
  // from the start-up state.
  QTest::mouseClick(Control<QPushButton>("btMute"), Qt::LeftButton);
  QTest::mouseClick(Control<QRadioButton>("rbMon2"), Qt::LeftButton);
  EXPECT_EQ(Wire(), "");
  {
    TStartupAnswerer answerer;  // OK in the port dialog, COM1 chosen
    // The dialog is shown and answered inside this call, so the answerer must exist before it.
    Control<QAction>("actConnect")->trigger();
    EXPECT_TRUE(answerer.Answers().DialogShown);
    EXPECT_EQ(answerer.Answers().MessagesShown, 0) << answerer.Answers().Message;
  }
  const std::string wire = Wire();
  // 1170 + 180 + 288 + 8 = 1646 bytes. One round is enough here where the start-up sends seven, as
  // the mixer's state is already settled.
  ASSERT_EQ(wire.size(), 2 * 585 + 180 + 288 + 8u) << "the codecs, the program, one round and the mute";
  EXPECT_EQ(wire.substr(0, 6), "\x1B\x88\x88\x88\x88\x89");
  EXPECT_EQ(wire.substr(1170, 14), std::string("\x1B\x00\xF1\x00\x00\x00\x00\x00\x00\x80\x00\x00\xF0\x20", 14));
  // Selector 2 is the source chosen before there was a board. The mute frame follows at 1350 + 288
  // = 1638.
  EXPECT_EQ(wire.substr(1350, 288), Round(Values({kAt166, kAt166, kAt166, kAt166, kAt166, kAt166}, 2)));
  EXPECT_EQ(wire.substr(1638), std::string("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8));
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1");
  EXPECT_EQ(Control<QPushButton>("btMute")->text(), "Unmute");
}

TEST_F(MixerWindowTest, ALostBoardIsConnectedAgainWithoutARestart) {
  StartMixer();
  Wire();
  FBoard.CloseFarEnd();
  PseudoTerminal other;
  // COM1 now stands for another pseudo-terminal, as if the board had been plugged in again. The
  // first one has lost its far end and can take nothing more.
  ScopedPortTable table({other.DevicePath()});
  {
    TStartupAnswerer answerer;  // the message that tells of the loss
    QTest::mouseClick(Control<QPushButton>("btMute"), Qt::LeftButton);
    // The loss is told from the event loop some time after the click, so the test lets events run
    // until the message has been counted, for 5 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.Answers().MessagesShown == 1; }, 5000));
    EXPECT_NE(answerer.Answers().Message.find("Connect..."), std::string::npos) << answerer.Answers().Message;
  }
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - no board");
  {
    TStartupAnswerer answerer;
    Control<QAction>("actConnect")->trigger();
    EXPECT_EQ(answerer.Answers().ListedPorts, "COM1");
  }
  const std::string wire = other.ReadUntilQuiet(60);
  ASSERT_EQ(wire.size(), 2 * 585 + 180 + 288 + 8u);
  // The click that met the lost line still counted for the window: after the gains of the start-up
  // the new line gets the mute, so the board and the caption agree again.
  EXPECT_EQ(wire.substr(1350, 288), Round(Values({kAt166, kAt166, kAt166, kAt166, kAt166, kAt166})));
  EXPECT_EQ(wire.substr(1638), std::string("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8)) << "muted as the caption shows";
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1");
}

TEST_F(MixerWindowTest, APortThatCannotBeOpenedIsExplainedThenTheWindowWorks) {
  ScopedPortTable table({"/nonexistent/ttyUSB0"});
  std::string message, title;
  {
    TStartupAnswerer answerer;
    CreateWindow();
    EXPECT_TRUE(answerer.Answers().DialogShown);
    // Copied out because the answerer ends with this block, and it has to end before the window is
    // used on.
    message = answerer.Answers().Message;
    title = answerer.Answers().MessageTitle;
  }
  EXPECT_NE(message.find("COM1"), std::string::npos) << message;
  // The message names the device beside the port number, as COM1 alone would not tell the user
  // which path could not be opened.
  EXPECT_NE(message.find(ShownDevice(1, "/nonexistent/ttyUSB0")), std::string::npos) << message;
  EXPECT_EQ(title, "Velquor Mixer Demo");
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - no board");
  FWindow->show();
  auto* mute = Control<QPushButton>("btMute");
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_EQ(mute->text(), "Unmute");
}

// A control's name, its place in the window's client area and its caption. A null text means that
// the caption is not compared, as for the sliders and for the dB labels, whose text changes.
struct ControlCase {
  const char* name;
  QRect geometry;
  const char* text;
};

TEST_F(MixerWindowTest, TheWindowShowsEveryControlAsDesigned) {
  StartMixer();
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1");
  EXPECT_EQ(FWindow->size(), QSize(337, 265));
  // Equal limits mean that the user cannot resize the window, so the fixed places below hold.
  EXPECT_EQ(FWindow->minimumSize(), FWindow->maximumSize());
  // The labels can be worked out from the sliders: tbCh1 starts at 19 and is 22 wide, which puts
  // its middle at 30, and lbCh1 starts at 8 with a width of 44 and has the same middle.
  const ControlCase controls[] = {
      {"btReset", {8, 8, 75, 25}, "Reset"},   {"btMute", {89, 8, 75, 25}, "Mute"},
      {"rbMon1", {19, 49, 17, 17}, ""},       {"rbMon2", {65, 49, 17, 17}, ""},
      {"rbMon3", {111, 49, 17, 17}, ""},      {"rbMon4", {156, 49, 17, 17}, ""},
      {"rbMonMix", {228, 47, 17, 17}, ""},    {"tbCh1", {19, 88, 22, 150}, nullptr},
      {"tbCh2", {65, 88, 22, 150}, nullptr},  {"tbCh3", {111, 88, 22, 150}, nullptr},
      {"tbCh4", {156, 88, 22, 150}, nullptr}, {"tbSum", {228, 88, 22, 150}, nullptr},
      {"tbMon", {291, 88, 22, 150}, nullptr},
      // The dB labels keep their tops, widened to 44 and centred under their sliders.
      {"lbCh1", {8, 240, 44, 13}, nullptr},   {"lbCh2", {54, 240, 44, 13}, nullptr},
      {"lbCh3", {100, 240, 44, 13}, nullptr}, {"lbCh4", {145, 240, 44, 13}, nullptr},
      {"lbSum", {217, 240, 44, 13}, nullptr}, {"lbMon", {280, 240, 44, 13}, nullptr},
  };
  for (const ControlCase& c : controls) {
    QWidget* control = Control<QWidget>(c.name);
    // Within the client area, whatever group holds the control.
    EXPECT_EQ(QRect(control->mapTo(FWindow.get(), QPoint()), control->size()), c.geometry) << c.name;
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && c.text) {
      EXPECT_EQ(button->text().toStdString(), c.text) << c.name;
    }
  }
  const std::pair<const char*, const char*> headings[] = {{"lbHdCh1", "Ch. 1"}, {"lbHdCh2", "Ch. 2"},
                                                          {"lbHdCh3", "Ch. 3"}, {"lbHdCh4", "Ch. 4"},
                                                          {"lbHdSum", "Summe"}, {"lbMonitor", "Monitor"}};
  for (auto [name, text] : headings) EXPECT_EQ(Label(name), text) << name;
  for (const char* name : {"tbCh1", "tbCh2", "tbCh3", "tbCh4", "tbSum", "tbMon"}) {
    auto* slider = Control<QSlider>(name);
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 1000);
    EXPECT_EQ(slider->value(), 166);
  }
  // Tab order as designed: buttons, the six sliders, the five radio buttons.
  const char* order[] = {"btReset", "btMute", "tbCh1",  "tbCh2",  "tbCh3",  "tbCh4",   "tbSum",
                         "tbMon",   "rbMon1", "rbMon2", "rbMon3", "rbMon4", "rbMonMix"};
  // Tab passes over what takes no focus (the monitor buttons' group).
  const auto nextTabStop = [](QWidget* widget) {
    // Moves on at least once, so the widget it starts from is not its own answer, and goes on
    // until it meets one that takes focus by Tab.
    do widget = widget->nextInFocusChain();
    while (!(widget->focusPolicy() & Qt::TabFocus));
    return widget;
  };
  // Compares neighbours in the list, so a control in the wrong place is named by the step that
  // leads to it.
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_EQ(nextTabStop(Control<QWidget>(order[i - 1])), Control<QWidget>(order[i])) << order[i];
}

TEST_F(MixerWindowTest, PositionZeroIsAtTheTopOfTheSlider) {
  StartMixer();
  auto* slider = Control<QSlider>("tbSum");
  slider->setValue(0);
  // Five pixels from either end of the slider's 150 and half way across its 22.
  const QPoint top = slider->mapToGlobal(QPoint(11, 5)), bottom = slider->mapToGlobal(QPoint(11, 145));
  // A click near an end pages the thumb towards it: near the top, towards 0.
  slider->setValue(500);
  // The click moves the thumb by one page, which is 2, and not to the mouse. So only the direction
  // is checked. A vertical QSlider has its maximum at the top unless it is turned round, and would
  // go above 500 here.
  QTest::mouseClick(slider, Qt::LeftButton, {}, slider->mapFromGlobal(top));
  EXPECT_LT(slider->value(), 500);
  // Back to the middle, so that the second click is judged by itself and not by where the first
  // one left the thumb.
  slider->setValue(500);
  QTest::mouseClick(slider, Qt::LeftButton, {}, slider->mapFromGlobal(bottom));
  EXPECT_GT(slider->value(), 500);
}

}  // namespace
