// The mixer window driven by a fader box through the run's real JACK server
// (dummy backend), with the virtual board's model checking what reached the
// line: Mackie Control's faders, touch, SELECT and MUTE with their feedback
// (each sent once), a sweep coalesced, the box, a scene and the window
// moving one fader in turn, learned controls with soft takeover (kept
// without the run's ports), and a port that goes away and comes back, told
// in a notice that leaves the window working.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMenu>
#include <QProcess>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "mixer/gain_law.h"
#include "app/mix_demo.h"
#include "midi/midi_dialog.h"
#include "midi/midi_settings.h"
#include "app/track_bar.h"
#include "midi/mackie_host.h"
#include "midi/mackie_map.h"
#include "midi/midi_message.h"
#include "midi/position_law.h"
#include "serial/simple232.h"
#include "tests/app/mixer_window.h"
#include "tests/midi/board_peer.h"
#include "tests/midi/fader_box.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/startup_answerer.h"

// Qt's raster engine fills large areas on worker threads of a pool of its
// own, and a worker lets go of its thread data only as its thread ends; when
// the test ends first, the leak check finds that data alone. Its
// suppression (tests/lsan.supp) names the pool, which only a full stack
// shows: Qt is built without frame pointers.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0:malloc_context_size=12"; }

namespace velquor::test {
namespace {

// Deadlines for what the JACK server carries; a loaded machine may take seconds.
constexpr int kWaitMs = 10000;
constexpr std::int32_t kTop = 66791300;     // +12 dB
constexpr std::int32_t kBottom = 16777;     // -60 dB
constexpr std::int32_t kAt500 = 1058571;    // -24 dB
constexpr std::int32_t kOne = 0x01000000;

std::int32_t CoefficientAt(int position) { return CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(position))); }

std::string Bend(int channel, int position) { return PitchBendBytes(channel, FourteenBitOfPosition(position)); }

// The channel messages a Mackie Control surface is shown at connect.
const std::size_t kShownAtConnect = mackie::SurfaceBytes(TMixerState{}).size();

class MidiJackTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(JackServer().empty()) << "run through ctest: the JACK server fixture names the server";
    FBox = std::make_unique<FaderBox>();
    ASSERT_TRUE(FSettings.isValid());
    // The window keeps what it learns; never in the user's own settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
    {
      TStartupAnswerer answerer;
      FWindow = std::make_unique<TfrmMain>([this] { return FTick; });
    }
    FWindow->show();
    FTick += 1000;
  }
  void TearDown() override {
    FWindow.reset();
    ComClose();
  }

  void Start(TMidiMode mode) {
    TMidiSetup setup;
    setup.Api = TMidiApi::Jack;
    setup.Input = Box().FadersPort();
    setup.Output = Box().MotorsPort();
    setup.Mode = mode;
    QString error;
    ASSERT_TRUE(FWindow->Midi().Connect(setup, error)) << error.toStdString();
    // A connection takes effect at one of the server's next cycles: a message
    // that means nothing to the mixer (a controller on channel 16), sent
    // until one arrives, tells that it has.
    const std::uint64_t before = FWindow->Midi().ReceivedMessages();
    ASSERT_TRUE(QTest::qWaitFor([&] {
      Box().Send(ControlChangeBytes(16, 119, 0));
      return QTest::qWaitFor([&] { return FWindow->Midi().ReceivedMessages() > before; }, 100);
    }, kWaitMs)) << "the box's messages never reached the mixer";
  }
  // Pumps the window's events until the box has received at least Count
  // bytes (all of them returned) or the deadline passes.
  std::string BoxReceives(std::size_t count) {
    std::string got;
    (void)QTest::qWaitFor([&] { got += Box().Take(); return got.size() >= count; }, kWaitMs);
    return got;
  }
  // Sends Bytes (Count messages) and returns once the mixer has taken them in.
  bool TakenIn(const std::string& bytes, std::uint64_t count) {
    const std::uint64_t before = FWindow->Midi().ReceivedMessages();
    Box().Send(bytes);
    return QTest::qWaitFor([&] { return FWindow->Midi().ReceivedMessages() >= before + count; }, kWaitMs);
  }
  bool BoardHas(int index, std::int32_t value) {
    return QTest::qWaitFor([&] {
      const auto& c = FPeer.State().Coefficients;
      auto it = c.find(index);
      return it != c.end() && it->second == value;
    }, kWaitMs);
  }
  // Pumps the window's events until the box has received Count system
  // exclusive messages (all of them returned) or the deadline passes.
  std::vector<std::string> SysexReceived(std::size_t count) {
    std::vector<std::string> got;
    (void)QTest::qWaitFor([&] {
      for (std::string& message : Box().TakeSysex()) got.push_back(std::move(message));
      return got.size() >= count;
    }, kWaitMs);
    return got;
  }
  TTrackBar* Slider(const char* name) { return FWindow->findChild<TTrackBar*>(name); }
  void RightClick(QWidget* widget) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    QTimer::singleShot(0, [] {});
    QApplication::sendEvent(widget, &event);
  }

  QTemporaryDir FSettings;
  PseudoTerminal FLine;
  ScopedPortTable FTable{{FLine.DevicePath()}};
  BoardPeer FPeer{FLine.MasterFd()};
  FaderBox& Box() { return *FBox; }
  // Made in SetUp, on the server that the test uses.
  std::unique_ptr<FaderBox> FBox;
  std::int64_t FTick = 5000000;
  std::unique_ptr<TfrmMain> FWindow;
};

// Chooses the action named Name in the next popup menu as soon as it shows.
void WhenMenuShows(const char* name) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, name] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      timer->stop();
      timer->deleteLater();
      for (QAction* action : menu->actions()) {
        if (action->objectName() == name) {
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          return;
        }
      }
      ADD_FAILURE() << "no " << name << " in the menu";
      menu->close();
    }
  });
  timer->start();
}

TEST_F(MidiJackTest, MackieConnectShowsTheMixerAndFadersMoveTheBoard) {
  Start(TMidiMode::Mackie);
  TMixerState picture;
  picture.Positions.fill(166);
  EXPECT_EQ(BoxReceives(kShownAtConnect), mackie::SurfaceBytes(picture));

  const struct {
    int Channel;
    int Position;
    const char* Slider;
    int Index;
    std::int32_t Coefficient;
  } cases[] = {{1, 0, "tbCh1", 0, kTop},    {4, 1000, "tbCh4", 3, kBottom}, {9, 500, "tbSum", 9, kAt500},
               {9, 500, "tbSum", 10, kAt500}, {5, 0, "tbMon", 11, kTop}};
  for (const auto& c : cases) {
    Box().Send(Bend(c.Channel, c.Position));
    EXPECT_TRUE(BoardHas(c.Index, c.Coefficient)) << "channel " << c.Channel;
    EXPECT_EQ(Slider(c.Slider)->value(), c.Position) << c.Slider;
  }
  EXPECT_EQ(FWindow->findChild<QLabel*>("lbCh1")->text().toStdString().substr(0, 2), "12");
  EXPECT_EQ(FPeer.State().ErrorCount, 0u);
  // The box's own moves are not echoed back to it.
  EXPECT_EQ(Box().Take(), "");
}

TEST_F(MidiJackTest, MackieButtonsChooseTheMonitorAndMuteAndLightTheirLeds) {
  Start(TMidiMode::Mackie);
  BoxReceives(kShownAtConnect);
  Box().Send(NoteOnBytes(1, mackie::kSelectFirst + 4, 0x7F));  // SELECT 5: the mix
  EXPECT_TRUE(BoardHas(8, kOne));
  std::string leds;
  for (int source = 1; source <= 5; ++source) leds += mackie::SelectLedBytes(source, source == 5);
  EXPECT_EQ(BoxReceives(leds.size()), leds);
  Box().Send(NoteOnBytes(1, mackie::kSelectFirst + 4, 0));  // its release does nothing
  Box().Send(NoteOnBytes(1, mackie::kMuteButton, 0x7F));
  EXPECT_TRUE(QTest::qWaitFor([&] { return FPeer.State().Muted == true; }, kWaitMs));
  EXPECT_EQ(BoxReceives(mackie::MuteLedBytes(true).size()), mackie::MuteLedBytes(true));
  EXPECT_EQ(FWindow->findChild<QPushButton*>("btMute")->text(), "Unmute");
}

TEST_F(MidiJackTest, MotorFadersFollowTheMouseExceptWhileTouched) {
  Start(TMidiMode::Mackie);
  BoxReceives(kShownAtConnect);
  TTrackBar* ch2 = Slider("tbCh2");
  ch2->setFocus();
  // 166 -> 167: the key's press and its release each notify, and each
  // sends a round; the motor is moved once.
  QTest::keyClick(ch2, Qt::Key_Down);
  EXPECT_EQ(BoxReceives(3), Bend(2, 167));
  EXPECT_TRUE(BoardHas(1, CoefficientAt(167)));
  QTest::qWait(200);
  EXPECT_EQ(Box().Take(), "") << "the same position is not sent again";
  ASSERT_TRUE(TakenIn(NoteOnBytes(1, mackie::kTouchFirst + 1, 0x7F), 1));  // the hand on fader 2
  QTest::keyClick(ch2, Qt::Key_Down);
  QTest::keyClick(ch2, Qt::Key_Down);
  EXPECT_TRUE(BoardHas(1, CoefficientAt(169)));
  EXPECT_EQ(Box().Take(), "") << "a touched fader gets no motor moves";
  Box().Send(NoteOnBytes(1, mackie::kTouchFirst + 1, 0));
  EXPECT_EQ(BoxReceives(3), Bend(2, 169)) << "on release it gets the final position";
}

TEST_F(MidiJackTest, TheBoxASceneAndTheWindowMoveOneFaderInTurnAndEachFollowsTheOthers) {
  Start(TMidiMode::Mackie);
  BoxReceives(kShownAtConnect);
  TTrackBar* ch1 = Slider("tbCh1");
  // The box: the window follows, the box is not echoed.
  Box().Send(Bend(1, 500));
  EXPECT_TRUE(BoardHas(0, kAt500));
  EXPECT_EQ(ch1->value(), 500);
  EXPECT_EQ(FWindow->findChild<QLabel*>("lbCh1")->text().toStdString(), ExpectedLabel("-24.0 dB"));
  // A scene: the box's motor and the window's slider follow.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("turn.vq");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("gain ch1 pos 300\nmonitor 2\n");
  }
  QString error;
  ASSERT_TRUE(FWindow->OpenScene(path, error)) << error.toStdString();
  EXPECT_TRUE(BoardHas(0, CoefficientAt(300)));
  EXPECT_EQ(ch1->value(), 300);
  std::string leds;
  for (int source = 1; source <= 5; ++source) leds += mackie::SelectLedBytes(source, source == 2);
  EXPECT_EQ(BoxReceives(3 + leds.size()), Bend(1, 300) + leds);
  EXPECT_TRUE(FWindow->findChild<QRadioButton*>("rbMon2")->isChecked());
  // The window: the box's motor follows.
  ch1->setFocus();
  QTest::keyClick(ch1, Qt::Key_Up);
  EXPECT_TRUE(BoardHas(0, CoefficientAt(299)));
  EXPECT_EQ(BoxReceives(3), Bend(1, 299));
  // The box again, where the scene had put the fader: the window follows.
  Box().Send(Bend(1, 300));
  EXPECT_TRUE(BoardHas(0, CoefficientAt(300)));
  EXPECT_EQ(ch1->value(), 300);
  EXPECT_EQ(FPeer.State().ErrorCount, 0u);
}

TEST_F(MidiJackTest, SweepOfFourFadersIsCoalescedAndEndsAtTheLastPositions) {
  Start(TMidiMode::Mackie);
  BoxReceives(kShownAtConnect);
  const std::uint64_t framesBefore = FPeer.CommandFrames();
  constexpr int kSteps = 200;
  for (int step = 0; step <= kSteps; ++step)
    for (int channel = 1; channel <= 4; ++channel) Box().Send(Bend(channel, step * 1000 / kSteps / channel));
  // Last positions: 1000, 500, 333, 250.
  EXPECT_TRUE(BoardHas(0, kBottom));
  EXPECT_TRUE(BoardHas(1, kAt500));
  EXPECT_TRUE(BoardHas(3, CoefficientAt(250)));
  EXPECT_TRUE(BoardHas(2, CoefficientAt(333)));
  EXPECT_EQ(Slider("tbCh3")->value(), 333);
  const std::uint64_t rounds = (FPeer.CommandFrames() - framesBefore) / 24;
  EXPECT_LT(rounds, static_cast<std::uint64_t>(4 * kSteps) / 10) << "one round per message would be " << 4 * kSteps;
  EXPECT_EQ(FWindow->Midi().DroppedMessages(), 0u);
}

TEST_F(MidiJackTest, LearnedControlChangeTakesOverSoftlyAndIsForgotten) {
  Start(TMidiMode::Learned);
  TTrackBar* ch2 = Slider("tbCh2");
  WhenMenuShows("actLearnMidi");
  RightClick(ch2);
  ASSERT_EQ(FWindow->Midi().Learning(), TMixerControl::Ch2);
  Box().Send(ControlChangeBytes(3, 7, 10) + ControlChangeBytes(3, 7, 11));
  ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->Midi().LearnedFor(TMixerControl::Ch2).has_value(); }, kWaitMs));
  EXPECT_EQ(*FWindow->Midi().LearnedFor(TMixerControl::Ch2), (TLearnedControl{TLearnedKind::ControlChange, 3, 7}));
  // Kept for the next start.
  QSettings kept(QSettings::IniFormat, QSettings::UserScope, "Velquor", "Velquor Mixer Demo");
  EXPECT_EQ(kept.value("midi/learned/ch2").toString(), "cc 3 7");

  // The fader stands at 166; the control at 10 (position 921) is far below.
  ASSERT_TRUE(TakenIn(ControlChangeBytes(3, 7, 0) + ControlChangeBytes(3, 7, 40), 2));  // 685: still below
  EXPECT_EQ(ch2->value(), 166) << "no effect before the control passes the fader";
  Box().Send(ControlChangeBytes(3, 7, 110));  // 134: passed 166, it takes the fader
  EXPECT_TRUE(QTest::qWaitFor([&] { return ch2->value() == 134; }, kWaitMs));
  Box().Send(ControlChangeBytes(3, 7, 127));
  EXPECT_TRUE(BoardHas(1, kTop));

  WhenMenuShows("actForgetMidi");
  RightClick(ch2);
  EXPECT_FALSE(FWindow->Midi().LearnedFor(TMixerControl::Ch2).has_value());
  kept.sync();
  EXPECT_FALSE(kept.contains("midi/learned/ch2"));
  ASSERT_TRUE(TakenIn(ControlChangeBytes(3, 7, 0), 1));
  EXPECT_EQ(ch2->value(), 0) << "a forgotten control moves nothing";
}

TEST_F(MidiJackTest, ALearnedControlIsKeptWithoutThePortsOfTheRun) {
  // The set-up kept from an earlier run; this run's ports are others (as
  // --midi-in and --midi-out choose them).
  TMidiSetup earlier;
  earlier.Api = TMidiApi::Alsa;
  earlier.Input = "kept input";
  earlier.Output = "kept output";
  earlier.Mode = TMidiMode::Mackie;
  ASSERT_TRUE(WriteMidiSettings(earlier));
  Start(TMidiMode::Learned);
  WhenMenuShows("actLearnMidi");
  RightClick(Slider("tbSum"));
  Box().Send(ControlChangeBytes(4, 9, 10) + ControlChangeBytes(4, 9, 11));
  ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->Midi().LearnedFor(TMixerControl::Sum).has_value(); }, kWaitMs));
  TMidiSetup expected = earlier;
  expected.Learned = FWindow->Midi().Setup().Learned;
  EXPECT_EQ(ReadMidiSettings(), expected) << "only what was learned is kept";
  EXPECT_EQ(expected.Learned[static_cast<int>(TMixerControl::Sum)], (TLearnedControl{TLearnedKind::ControlChange, 4, 9}));
}

TEST_F(MidiJackTest, LearnedNotePressesItsButton) {
  Start(TMidiMode::Learned);
  WhenMenuShows("actLearnMidi");
  RightClick(FWindow->findChild<QWidget*>("rbMon3"));
  Box().Send(NoteOnBytes(10, 40, 100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->Midi().LearnedFor(TMixerControl::MonitorCh3).has_value(); }, kWaitMs));
  Box().Send(NoteOnBytes(10, 40, 0) + NoteOnBytes(10, 40, 100));
  EXPECT_TRUE(BoardHas(6, kOne));
}

// The text of the window's MIDI notice while it shows; empty otherwise.
std::string MidiNotice(const TfrmMain& window) {
  const QMessageBox* notice = window.MidiNotice();
  return notice && notice->isVisible() ? notice->text().toStdString() : std::string();
}

TEST_F(MidiJackTest, PortThatGoesAwayIsToldWithoutAModalBoxAndTakenAgain) {
  Start(TMidiMode::Mackie);
  BoxReceives(kShownAtConnect);
  Box().CloseFaders();
  ASSERT_TRUE(QTest::qWaitFor([&] { return MidiNotice(*FWindow).find("went away") != std::string::npos; }, kWaitMs))
      << MidiNotice(*FWindow);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the notice holds up nothing";
  // While it shows, the window's controls reach the board and the watch goes on.
  QTest::mouseClick(FWindow->findChild<QRadioButton*>("rbMon2"), Qt::LeftButton);
  EXPECT_TRUE(BoardHas(5, kOne));
  QTest::qWait(100);
  Box().Take();  // the output stayed: it was shown the click
  Box().OpenFaders();
  // Taken again: the surface is shown the mixer once more, and told so.
  TMixerState picture;
  picture.Positions.fill(166);
  picture.MonitorSource = 2;
  EXPECT_EQ(BoxReceives(kShownAtConnect), mackie::SurfaceBytes(picture));
  EXPECT_TRUE(QTest::qWaitFor([&] { return MidiNotice(*FWindow).find("is back") != std::string::npos; }, kWaitMs))
      << MidiNotice(*FWindow);
  Box().Send(Bend(1, 500));
  EXPECT_TRUE(BoardHas(0, kAt500));
}

TEST_F(MidiJackTest, CtrlMOpensTheDialogWhoseChoiceIsTakenAndKept) {
  // Ctrl+M anywhere in the window; the dialog lists the ports as they are now.
  WhenModalShows([this](QWidget* modal) {
    auto* dialog = qobject_cast<TfrmMidi*>(modal);
    ASSERT_NE(dialog, nullptr) << "the modal window is not the MIDI dialog";
    auto* api = dialog->findChild<QComboBox*>("cbApi");
    api->setCurrentIndex(api->findText("JACK"));
    auto* input = dialog->findChild<QComboBox*>("cbInput");
    auto* output = dialog->findChild<QComboBox*>("cbOutput");
    const int in = input->findText(QString::fromStdString(Box().FadersPort()));
    const int out = output->findText(QString::fromStdString(Box().MotorsPort()));
    ASSERT_GT(in, 0) << "the box's output is not among the dialog's inputs";
    ASSERT_GT(out, 0);
    input->setCurrentIndex(in);
    output->setCurrentIndex(out);
    dialog->findChild<QComboBox*>("cbMode")->setCurrentIndex(0);  // "Mackie Control"
    dialog->accept();
  });
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  QTest::keyClick(FWindow->findChild<QWidget*>("tbCh3"), Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(FWindow->Midi().InputName().toStdString(), Box().FadersPort());
  EXPECT_EQ(FWindow->Midi().OutputName().toStdString(), Box().MotorsPort());
  TMixerState picture;
  picture.Positions.fill(166);
  EXPECT_EQ(BoxReceives(kShownAtConnect), mackie::SurfaceBytes(picture)) << "the surface is shown the mixer at connect";
  const TMidiSetup kept = ReadMidiSettings();
  EXPECT_EQ(kept.Api, TMidiApi::Jack);
  EXPECT_EQ(kept.Input, Box().FadersPort());
  EXPECT_EQ(kept.Output, Box().MotorsPort());
  EXPECT_EQ(kept.Mode, TMidiMode::Mackie);
  EXPECT_EQ(FWindow->size(), QSize(337, 265)) << "the window keeps its size";
}

std::string Sysex(const std::string& body) { return std::string("\xF0\x00\x00\x66", 4) + body + "\xF7"; }
// The LCD message for Text at Offset, as a Mackie Control surface takes it.
std::string Lcd(int offset, const std::string& text) {
  return Sysex(std::string("\x14\x12", 2) + static_cast<char>(offset) + text);
}
std::string Point() { return QLocale::system().decimalPoint().left(1).toStdString(); }

TEST_F(MidiJackTest, MackieHandshakeBothWaysThenTheSurfaceIsShownTheMixer) {
  Start(TMidiMode::Mackie);
  BoxReceives(kShownAtConnect);
  const std::vector<std::string> greeting = SysexReceived(2);
  ASSERT_EQ(greeting.size(), 2u);
  EXPECT_EQ(greeting[0], Sysex(std::string("\x14\x00", 2))) << "the device query comes first";
  EXPECT_EQ(greeting[1].size(), 120u) << "then the whole LCD";
  // The surface asks for a host: serial number, challenge 11 22 33 44.
  Box().SendSysex(Sysex(std::string("\x14\x01", 2) + "VQ12345" + "\x11\x22\x33\x44"));
  const std::vector<std::string> reply = SysexReceived(1);
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0], Sysex(std::string("\x14\x02", 2) + "VQ12345" + "\x75\x56\x4B\x1F"));
  EXPECT_EQ(Box().Take(), "") << "nothing else until it is online";
  // Online: it is shown the whole mixer again.
  Box().SendSysex(Sysex(std::string("\x14\x03", 2) + "VQ12345"));
  TMixerState picture;
  picture.Positions.fill(166);
  EXPECT_EQ(BoxReceives(kShownAtConnect), mackie::SurfaceBytes(picture));
  const std::vector<std::string> lcd = SysexReceived(1);
  ASSERT_EQ(lcd.size(), 1u);
  EXPECT_EQ(lcd[0].substr(0, 7), std::string("\xF0\x00\x00\x66\x14\x12\x00", 7));
  EXPECT_EQ(lcd[0].substr(7, 56), std::string(" Ch. 1  Ch. 2  Ch. 3  Ch. 4   Mon  ") + std::string(21, ' '));
}

TEST_F(MidiJackTest, LcdShowsAFaderMoveAndMuteOnEveryStripAndGoesBlankAtExit) {
  Start(TMidiMode::Mackie);
  BoxReceives(kShownAtConnect);
  SysexReceived(2);
  Box().Send(Bend(1, 500));
  EXPECT_TRUE(BoardHas(0, kAt500));
  EXPECT_EQ(SysexReceived(1), std::vector<std::string>{Lcd(0x38, " -24" + Point() + "0 ")});
  // MUTE on strip 4: one mute for all, lit on strips 1 to 5 and told on their LCD cells.
  Box().Send(NoteOnBytes(1, mackie::kMuteButton + 3, 0x7F));
  EXPECT_TRUE(QTest::qWaitFor([&] { return FPeer.State().Muted == true; }, kWaitMs));
  std::string lit;
  for (int note = 0x10; note <= 0x14; ++note) lit += NoteOnBytes(1, note, 0x7F);
  EXPECT_EQ(BoxReceives(lit.size()), lit);
  std::vector<std::string> muted;
  for (int strip = 0; strip < 5; ++strip) muted.push_back(Lcd(0x38 + 7 * strip, " MUTED "));
  EXPECT_EQ(SysexReceived(5), muted);
  // MUTE on strip 1 unmutes.
  Box().Send(NoteOnBytes(1, mackie::kMuteButton, 0x7F));
  EXPECT_TRUE(QTest::qWaitFor([&] { return FPeer.State().Muted == false; }, kWaitMs));
  EXPECT_EQ(BoxReceives(15), mackie::MuteLedBytes(false));
  EXPECT_EQ(SysexReceived(5).size(), 5u);
  // The mixer ends: LEDs out, LCD blank, no fader moved.
  FWindow.reset();
  EXPECT_EQ(BoxReceives(mackie::GoodbyeBytes().size()), mackie::GoodbyeBytes());
  EXPECT_EQ(SysexReceived(1), std::vector<std::string>{Lcd(0, std::string(112, ' '))});
}

TEST_F(MidiJackTest, Strips6To8AreParkedDarkAndIgnored) {
  Start(TMidiMode::Mackie);
  const std::string shown = BoxReceives(kShownAtConnect);
  for (int channel = 6; channel <= 8; ++channel)
    EXPECT_NE(shown.find(PitchBendBytes(channel, 0)), std::string::npos) << "strip " << channel << " not parked";
  const std::vector<std::string> greeting = SysexReceived(2);
  ASSERT_EQ(greeting.size(), 2u);
  EXPECT_EQ(greeting[1].substr(7 + 35, 21), std::string(21, ' ')) << "their top line is blank";
  EXPECT_EQ(greeting[1].substr(7 + 56 + 35, 21), std::string(21, ' ')) << "and their bottom line";
  const std::uint64_t frames = FPeer.CommandFrames();
  // A hand on fader 6, moving it, pressing its MUTE and SELECT, letting go.
  ASSERT_TRUE(TakenIn(NoteOnBytes(1, mackie::kTouchFirst + 5, 0x7F) + Bend(6, 0) + NoteOnBytes(1, 0x15, 0x7F) +
                          NoteOnBytes(1, 0x1D, 0x7F) + NoteOnBytes(1, mackie::kTouchFirst + 5, 0),
                      5));
  EXPECT_EQ(BoxReceives(3), PitchBendBytes(6, 0)) << "let go, it goes back to the bottom";
  QTest::qWait(100);
  EXPECT_EQ(FPeer.CommandFrames(), frames) << "nothing reached the board";
  EXPECT_EQ(Box().Take(), "");
  EXPECT_FALSE(FPeer.State().Muted);
}

// The window's learning notice while it shows; null otherwise.
QMessageBox* LearnNotice(TfrmMain& window) {
  auto* notice = window.findChild<QMessageBox*>("msgLearn");
  return notice && notice->isVisible() ? notice : nullptr;
}

TEST_F(MidiJackTest, LearningIsToldEscCancelsItAndItIsNotOfferedInMackieMode) {
  Start(TMidiMode::Learned);
  WhenMenuShows("actLearnMidi");
  RightClick(Slider("tbCh1"));
  ASSERT_EQ(FWindow->Midi().Learning(), TMixerControl::Ch1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LearnNotice(*FWindow) != nullptr; }, kWaitMs));
  EXPECT_EQ(LearnNotice(*FWindow)->text(), "Waiting for a MIDI control for Ch. 1 - Esc cancels");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the notice holds up nothing";
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FWindow.get(), Qt::Key_Escape);
  EXPECT_FALSE(FWindow->Midi().Learning().has_value());
  EXPECT_TRUE(QTest::qWaitFor([&] { return LearnNotice(*FWindow) == nullptr; }, kWaitMs));
  ASSERT_TRUE(TakenIn(ControlChangeBytes(3, 7, 10) + ControlChangeBytes(3, 7, 11), 2));
  EXPECT_FALSE(FWindow->Midi().LearnedFor(TMixerControl::Ch1).has_value()) << "cancelled: nothing learned";

  // With Mackie Control the surface has its mapping: no learning.
  Start(TMidiMode::Mackie);
  EXPECT_FALSE(FWindow->Midi().Learn(TMixerControl::Ch1));
  QTimer::singleShot(200, [] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      EXPECT_EQ(menu->findChild<QAction*>("actLearnMidi"), nullptr);
      for (QAction* action : menu->actions()) EXPECT_NE(action->objectName(), "actLearnMidi");
      menu->close();
    } else {
      ADD_FAILURE() << "no menu";
    }
  });
  RightClick(Slider("tbCh1"));
  EXPECT_FALSE(FWindow->Midi().Learning().has_value());
}

TEST_F(MidiJackTest, LearningEndsByItselfAfterTenSeconds) {
  Start(TMidiMode::Learned);
  ASSERT_TRUE(FWindow->Midi().Learn(TMixerControl::Sum));
  ASSERT_TRUE(QTest::qWaitFor([&] { return LearnNotice(*FWindow) != nullptr; }, kWaitMs));
  QTest::qWait(9000);
  EXPECT_TRUE(FWindow->Midi().Learning().has_value()) << "still waiting before ten seconds";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !FWindow->Midi().Learning().has_value(); }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return LearnNotice(*FWindow) == nullptr; }, kWaitMs));
  ASSERT_TRUE(TakenIn(ControlChangeBytes(3, 7, 10) + ControlChangeBytes(3, 7, 11), 2));
  EXPECT_FALSE(FWindow->Midi().LearnedFor(TMixerControl::Sum).has_value());
}

TEST_F(MidiJackTest, AControlBoundElsewhereAsksBeforeItMoves) {
  Start(TMidiMode::Learned);
  const TLearnedControl cc{TLearnedKind::ControlChange, 3, 7};
  const auto learn = [&](TMixerControl control) {
    ASSERT_TRUE(FWindow->Midi().Learn(control));
    Box().Send(ControlChangeBytes(3, 7, 10) + ControlChangeBytes(3, 7, 11));
  };
  learn(TMixerControl::Ch1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->Midi().LearnedFor(TMixerControl::Ch1) == cc; }, kWaitMs));
  for (const bool move : {false, true}) {
    std::string asked;
    WhenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      asked = box->text().toStdString();
      box->button(move ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    learn(TMixerControl::Ch2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, kWaitMs)) << "never asked";
    EXPECT_EQ(asked, "The MIDI control CC 7, channel 3 drives Ch. 1. Should it drive Ch. 2 instead?");
    QTest::qWait(50);
    EXPECT_EQ(FWindow->Midi().LearnedFor(TMixerControl::Ch1).has_value(), !move);
    EXPECT_EQ(FWindow->Midi().LearnedFor(TMixerControl::Ch2).has_value(), move);
  }
}

TEST_F(MidiJackTest, AnInputNameThatMatchesNothingListsThePortsAndIsLookedForUntilItAppears) {
  TMidiSetup setup;
  setup.Api = TMidiApi::Jack;
  setup.Input = Box().Client() + "-later-out:faders";  // as the later box names its port
  QString error;
  EXPECT_FALSE(FWindow->Midi().Connect(setup, error));
  const std::string said = error.toStdString();
  EXPECT_NE(said.find("No MIDI input port's name contains \"" + setup.Input + "\"."), std::string::npos) << said;
  EXPECT_NE(said.find("\"" + Box().FadersPort() + "\""), std::string::npos) << "the ports there are: " << said;
  EXPECT_NE(said.find("The mixer keeps looking"), std::string::npos) << said;
  // It appears: taken, and its messages reach the board.
  FaderBox later(Box().Client() + "-later");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow->Midi().InputName().isEmpty(); }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    later.Send(Bend(1, 500));
    return QTest::qWaitFor([&] { return FPeer.State().Coefficients.count(0) && FPeer.State().Coefficients.at(0) == kAt500; }, 200);
  }, kWaitMs));
}

TEST_F(MidiJackTest, LearnedControlsAreSentTheirTargetsStateUnlessTheirFeedbackIsOff) {
  Start(TMidiMode::Learned);
  TMidiSetup setup = FWindow->Midi().Setup();
  setup.Learned[static_cast<int>(TMixerControl::Ch2)] = TLearnedControl{TLearnedKind::ControlChange, 3, 7};
  setup.Learned[static_cast<int>(TMixerControl::Mute)] = TLearnedControl{TLearnedKind::Note, 10, 40};
  setup.Learned[static_cast<int>(TMixerControl::Ch3)] = TLearnedControl{TLearnedKind::ControlChange, 3, 8, false};
  QString error;
  ASSERT_TRUE(FWindow->Midi().Connect(setup, error)) << error.toStdString();
  // At connect: the fader's value (166 is CC value 106) and the light off.
  EXPECT_EQ(BoxReceives(6), ControlChangeBytes(3, 7, 106) + NoteOnBytes(10, 40, 0));
  // The window moves Ch. 2 and Ch. 3, and mutes: the control with feedback follows.
  TTrackBar* ch2 = Slider("tbCh2");
  ch2->setFocus();
  for (int step = 0; step < 8; ++step) QTest::keyClick(ch2, Qt::Key_Down);  // 174
  EXPECT_TRUE(BoardHas(1, CoefficientAt(174)));
  TTrackBar* ch3 = Slider("tbCh3");
  ch3->setFocus();
  QTest::keyClick(ch3, Qt::Key_Down);
  EXPECT_TRUE(BoardHas(2, CoefficientAt(167)));
  QTest::mouseClick(FWindow->findChild<QPushButton*>("btMute"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return FPeer.State().Muted == true; }, kWaitMs));
  std::string got = BoxReceives(6);
  QTest::qWait(100);
  got += Box().Take();
  // 167 .. 174 are values 106 (as at connect) and 105.
  EXPECT_EQ(got, ControlChangeBytes(3, 7, 105) + NoteOnBytes(10, 40, 127)) << "each value once, nothing for the control without feedback";
}

TEST_F(MidiJackTest, TwoInputsAtOnceOneLostAndRetakenWhileTheOtherKeepsWorking) {
  FaderBox pad;
  TMidiSetup setup;
  setup.Api = TMidiApi::Jack;
  setup.Input = Box().FadersPort();
  setup.MoreInputs = {pad.FadersPort()};
  setup.Mode = TMidiMode::Mackie;
  QString error;
  ASSERT_TRUE(FWindow->Midi().Connect(setup, error)) << error.toStdString();
  EXPECT_EQ(FWindow->Midi().InputNames(),
            (QStringList{QString::fromStdString(Box().FadersPort()), QString::fromStdString(pad.FadersPort())}));
  // Each moves the board (sent until the connection has taken effect).
  const auto moves = [&](FaderBox& box, int channel, int position, int index) {
    return QTest::qWaitFor([&] {
      box.Send(Bend(channel, position));
      return QTest::qWaitFor([&] {
        const auto& c = FPeer.State().Coefficients;
        return c.count(index) && c.at(index) == CoefficientAt(position);
      }, 200);
    }, kWaitMs);
  };
  EXPECT_TRUE(moves(Box(), 1, 500, 0));
  EXPECT_TRUE(moves(pad, 2, 400, 1));
  // The pad goes away: told, and the box goes on.
  pad.CloseFaders();
  ASSERT_TRUE(QTest::qWaitFor([&] { return MidiNotice(*FWindow).find("went away") != std::string::npos; }, kWaitMs));
  EXPECT_NE(MidiNotice(*FWindow).find(pad.FadersPort()), std::string::npos) << MidiNotice(*FWindow);
  EXPECT_EQ(MidiNotice(*FWindow).find(Box().FadersPort()), std::string::npos) << MidiNotice(*FWindow);
  EXPECT_TRUE(moves(Box(), 1, 300, 0));
  // It comes back: taken again on its own, and both work.
  pad.OpenFaders();
  ASSERT_TRUE(QTest::qWaitFor([&] { return MidiNotice(*FWindow).find("is back") != std::string::npos; }, kWaitMs))
      << MidiNotice(*FWindow);
  EXPECT_TRUE(moves(pad, 2, 600, 1));
  EXPECT_TRUE(moves(Box(), 1, 700, 0));
}

// Runs a JACK tool of the run's server; its standard output.
std::string JackTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForFinished(kWaitMs)) return {};
  return tool.readAllStandardOutput().toStdString();
}

TEST_F(MidiJackTest, AConnectionMadeByHandToOurInputSurvivesTheSameSetUpTakenAgain) {
  Start(TMidiMode::Mackie);
  // Our input port, as JACK lists it among the box's connections.
  const std::string listing = JackTool("jack_lsp", {"-c", QString::fromStdString(Box().FadersPort())});
  const std::size_t indent = listing.find("\n   ");
  ASSERT_NE(indent, std::string::npos) << listing;
  const std::string ours = listing.substr(indent + 4, listing.find('\n', indent + 4) - indent - 4);
  // Another program's port connected to it by hand.
  FaderBox other;
  JackTool("jack_connect", {QString::fromStdString(other.FadersPort()), QString::fromStdString(ours)});
  const auto reaches = [&](int position) {
    return QTest::qWaitFor([&] {
      other.Send(Bend(3, position));
      return QTest::qWaitFor([&] {
        const auto& c = FPeer.State().Coefficients;
        return c.count(2) && c.at(2) == CoefficientAt(position);
      }, 200);
    }, kWaitMs);
  };
  ASSERT_TRUE(reaches(500)) << "the connection by hand to " << ours << " did not take";
  QTest::qWait(50);
  Box().Take();
  // The dialog's OK with the same ports: they stay open, and so does the connection.
  QString error;
  ASSERT_TRUE(FWindow->Midi().Connect(FWindow->Midi().Setup(), error)) << error.toStdString();
  EXPECT_EQ(BoxReceives(kShownAtConnect).size(), kShownAtConnect) << "the surface is shown the mixer again";
  EXPECT_TRUE(reaches(600));
}

// Starts or stops the JACK server Name (state in State) as the run's fixture does.
bool JackServerScript(const char* action, const std::string& name, const char* state) {
  const std::string command =
      std::string(VELQUOR_JACK_SERVER_SCRIPT) + " " + action + " '" + name + "' '" + state + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A JACK server of the test's own, which the test stops and starts again:
// the run's server is never restarted under the other tests' clients, and no
// client of this process ever meets the run's server (a process's JACK
// clients share one view of their server). Its name is this build tree's.
class MidiJackRestartTest : public MidiJackTest {
protected:
  bool OwnServer(const char* action) { return JackServerScript(action, VELQUOR_JACK_RESTART_SERVER, VELQUOR_JACK_RESTART_STATE); }
  void SetUp() override {
    ASSERT_FALSE(JackServer().empty()) << "run through ctest: the JACK server fixture names the server";
    ASSERT_TRUE(OwnServer("start")) << "the test's own JACK server did not start";
    setenv("JACK_DEFAULT_SERVER", VELQUOR_JACK_RESTART_SERVER, 1);
    MidiJackTest::SetUp();
  }
  void TearDown() override {
    // Every client closed before the server ends.
    MidiJackTest::TearDown();
    FBox.reset();
    EXPECT_TRUE(OwnServer("stop"));
  }
};

TEST_F(MidiJackRestartTest, JackServerThatEndsIsToldOnceAndItsPortsAreTakenAgain) {
  Start(TMidiMode::Mackie);
  BoxReceives(kShownAtConnect);
  // The box goes with the server (a JACK client must be closed before the
  // JACK library of its process meets the server's end), just before it.
  const std::string client = Box().Client();
  FBox.reset();
  ASSERT_TRUE(OwnServer("stop"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return MidiNotice(*FWindow).find("JACK server went away") != std::string::npos; },
                              kWaitMs))
      << MidiNotice(*FWindow);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(OwnServer("start")) << "the JACK server did not start again";
  FBox = std::make_unique<FaderBox>(client);
  EXPECT_EQ(BoxReceives(kShownAtConnect).size(), kShownAtConnect) << "the surface is shown the mixer again";
  QString unused;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    Box().Send(Bend(1, 500));
    return QTest::qWaitFor([&] {
      const auto& c = FPeer.State().Coefficients;
      return c.count(0) && c.at(0) == kAt500;
    }, 200);
  }, kWaitMs));
  EXPECT_NE(MidiNotice(*FWindow).find("is back"), std::string::npos) << MidiNotice(*FWindow);
}

}  // namespace
}  // namespace velquor::test
