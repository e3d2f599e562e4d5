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
#include <QMenu>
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
  EXPECT_EQ(BoxReceives(36), mackie::SurfaceBytes(picture));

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
  BoxReceives(36);
  Box().Send(NoteOnBytes(1, mackie::kSelectFirst + 4, 0x7F));  // SELECT 5: the mix
  EXPECT_TRUE(BoardHas(8, kOne));
  std::string leds;
  for (int source = 1; source <= 5; ++source) leds += mackie::SelectLedBytes(source, source == 5);
  EXPECT_EQ(BoxReceives(leds.size()), leds);
  Box().Send(NoteOnBytes(1, mackie::kSelectFirst + 4, 0));  // its release does nothing
  Box().Send(NoteOnBytes(1, mackie::kMuteButton, 0x7F));
  EXPECT_TRUE(QTest::qWaitFor([&] { return FPeer.State().Muted == true; }, kWaitMs));
  EXPECT_EQ(BoxReceives(3), mackie::MuteLedBytes(true));
  EXPECT_EQ(FWindow->findChild<QPushButton*>("btMute")->text(), "Unmute");
}

TEST_F(MidiJackTest, MotorFadersFollowTheMouseExceptWhileTouched) {
  Start(TMidiMode::Mackie);
  BoxReceives(36);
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
  BoxReceives(36);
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
  BoxReceives(36);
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
  BoxReceives(36);
  Box().CloseFaders();
  ASSERT_TRUE(QTest::qWaitFor([&] { return MidiNotice(*FWindow).find("went away") != std::string::npos; }, kWaitMs))
      << MidiNotice(*FWindow);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the notice holds up nothing";
  // While it shows, the window's controls reach the board and the watch goes on.
  QTest::mouseClick(FWindow->findChild<QRadioButton*>("rbMon2"), Qt::LeftButton);
  EXPECT_TRUE(BoardHas(5, kOne));
  Box().OpenFaders();
  // Taken again: the surface is shown the mixer once more, and told so.
  EXPECT_EQ(BoxReceives(36).size(), 36u);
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
    api->setCurrentIndex(api->findText("jack"));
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
  EXPECT_EQ(BoxReceives(36), mackie::SurfaceBytes(picture)) << "the surface is shown the mixer at connect";
  const TMidiSetup kept = ReadMidiSettings();
  EXPECT_EQ(kept.Api, TMidiApi::Jack);
  EXPECT_EQ(kept.Input, Box().FadersPort());
  EXPECT_EQ(kept.Output, Box().MotorsPort());
  EXPECT_EQ(kept.Mode, TMidiMode::Mackie);
  EXPECT_EQ(FWindow->size(), QSize(337, 265)) << "the window keeps its size";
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
  BoxReceives(36);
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
  EXPECT_EQ(BoxReceives(36).size(), 36u) << "the surface is shown the mixer again";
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
