// Scenes in the mixer window: a saved scene sent by velquor_ctl gives a fresh
// board the mixer's state, coefficient for coefficient; an opened scene gives
// the board what velquor_ctl gives it; a wrong scene changes nothing and
// sends nothing; the title names the scene and marks unsaved changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/app/mixer_window.h"
#include "tests/board/board_process.h"
#include "tests/ctl/ctl_process.h"
#include "tests/support/full_disk.h"
#include "tests/support/program_run.h"
#include "tests/support/startup_answerer.h"

using namespace velquor::test;

namespace {

// Drives the mixer window and velquor_ctl with the same scene and compares what each puts on its
// line. Bytes are compared directly where the test knows the frames, and through Decoded() where
// only the state they lead to has to agree. The mixer's bytes come from Wire(), which hands out
// what has arrived since its last call, so a test calls it once after the start-up to start from
// an empty line, or keeps the result if the decoder needs the start-up too.
class MixerSceneTest : public MixerWindowTest {
protected:
  // Opening for writing truncates, so a second call with the same name replaces the first text.
  // The file is closed when this returns, before the caller hands the path on. The expectation is
  // not fatal: the path comes back even if the write failed.
  QString Write(const char* Name, const QByteArray& Text) {
    const QString Path = FFolder.filePath(Name);
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly) && File.write(Text) == Text.size());
    return Path;
  }
  // The state the board's decoder reads from Bytes.
  static QJsonObject Decoded(const std::string& Bytes) {
    // The decoder knows only the bytes of this one call. To see the mixer's whole state, a test
    // has to pass the start-up bytes together with those of the later changes.
    const BoardRun Run = RunBoard({"--decode", "-", "--json"}, QByteArray::fromStdString(Bytes));
    EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
    // Output that is not JSON gives an empty object here, not a failure.
    return QJsonDocument::fromJson(Run.Out).object();
  }
  // What velquor_ctl sends for the scene at Path to a line of its own.
  static std::string SentByCtl(const QString& Path) {
    // A pseudo-terminal apart from the mixer's, so that the frames of velquor_ctl do not turn up
    // in Wire().
    PseudoTerminal Line;
    const TCtlRun Run = RunCtl({"--port", QString::fromStdString(Line.DevicePath()), "--script", Path});
    EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
    return Line.ReadUntilQuiet(200);
  }

  // Removed with its scenes when the test ends. GoogleTest makes a fixture object per test, so the
  // tests can reuse a name such as bring-up.vq without meeting each other's file.
  QTemporaryDir FFolder;
};

TEST_F(MixerSceneTest, ASavedSceneSentByCtlGivesAFreshBoardTheMixersState) {
  StartMixer();
  // Kept, not thrown away: the decoder needs the start-up and the changes in one stream, so the
  // later bytes are appended to these.
  std::string Mixer = Wire();
  // Both ends of the slider, 0 and 1000, are among the values. Channels 2 and 3 are left alone, so
  // the scene must also write down the 166 they have had since the start-up.
  Control<QSlider>("tbCh1")->setValue(251);
  Control<QSlider>("tbCh4")->setValue(1000);
  Control<QSlider>("tbSum")->setValue(3);
  Control<QSlider>("tbMon")->setValue(0);
  QTest::mouseClick(Control<QRadioButton>("rbMonMix"), Qt::LeftButton);
  QTest::mouseClick(Control<QPushButton>("btMute"), Qt::LeftButton);
  Mixer += Wire();

  const QString Path = FFolder.filePath("bring-up.vq");
  QString Error;
  ASSERT_TRUE(FWindow->SaveScene(Path, Error)) << Error.toStdString();
  EXPECT_EQ(Wire(), "") << "saving sends nothing";
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - bring-up.vq");
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QByteArray Scene = File.readAll();
  // Only the beginning and the end of the text are compared; what stands between the first line
  // and the gains is left open. The expected end starts with a line break, so the first gain has
  // to begin a line of its own.
  EXPECT_TRUE(Scene.startsWith("# velquor_mix_demo ")) << Scene.toStdString();
  EXPECT_TRUE(Scene.endsWith("\ngain ch1 pos 251\ngain ch2 pos 166\ngain ch3 pos 166\ngain ch4 pos 1000\n"
                             "gain sum pos 3\ngain mon pos 0\nmonitor mix\nmute on\n"))
      << Scene.toStdString();

  // The two streams differ in length and history: one holds the start-up and each step on the way,
  // the other only what the scene asks for. So the decoded states are compared, not the bytes.
  const QJsonObject First = Decoded(Mixer);
  const QJsonObject Fresh = Decoded(SentByCtl(Path));
  EXPECT_EQ(Fresh["coefficients"], First["coefficients"]);
  // Two missing objects would compare equal as well. The count makes sure that the comparison
  // above was made on twelve real coefficients.
  EXPECT_EQ(Fresh["coefficients"].toObject().size(), 12);
  EXPECT_EQ(Fresh["muted"], First["muted"]);
}

TEST_F(MixerSceneTest, AnOpenedSceneGivesTheBoardWhatCtlGivesItAndMovesTheControls) {
  StartMixer();
  // The start-up bytes are the base on which the scene's bytes are decoded further down.
  std::string Mixer = Wire();
  const QString Path = Write("bring-up.vq",
                             "# a bring-up\n"
                             "gain ch1 pos 250, gain ch2 pos 166\n"  // ch2 stays: no round for it
                             "gain ch3 pos 1000\ngain ch4 pos 0\n"
                             "gain sum pos 500\ngain mon pos 12\n"
                             "monitor 3\n"
                             "mute on\n");
  QString Error;
  ASSERT_TRUE(FWindow->OpenScene(Path, Error)) << Error.toStdString();
  // Taken before anything else is touched, so these bytes belong to the opening of the scene
  // alone.
  const std::string Applied = Wire();
  // A round per fader that moves, one for the monitor's click, the mute frame.
  ASSERT_EQ(Applied.size(), 6 * kRoundBytes + 8) << "five faders, the monitor, mute";
  // The mute frame comes last, after the six rounds. The length 4 is given because the payload
  // holds a zero byte, at which a plain literal would end.
  EXPECT_EQ(Applied.substr(6 * kRoundBytes), Frame(std::string("\xF1\x02\x00\x01", 4)));
  Mixer += Applied;
  // The scene names each of the six outputs and a monitor source, so the mixer with its start-up
  // behind it and velquor_ctl with none must arrive at the same coefficients.
  EXPECT_EQ(Decoded(Mixer)["coefficients"], Decoded(SentByCtl(Path))["coefficients"]);

  EXPECT_EQ(Control<QSlider>("tbCh1")->value(), 250);
  EXPECT_EQ(Control<QSlider>("tbMon")->value(), 12);
  EXPECT_TRUE(Control<QRadioButton>("rbMon3")->isChecked());
  EXPECT_EQ(Control<QPushButton>("btMute")->text(), "Unmute");
  EXPECT_EQ(Label("lbCh1"), ExpectedLabel("-6.0 dB"));
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - bring-up.vq");

  // Any change marks the scene as changed; going back to it clears the mark.
  Control<QSlider>("tbCh1")->setValue(251);
  // The star depends on how the mixer compares with the scene, not on whether something was
  // touched: 251 differs from the scene's 250 and sets it, and 250 takes it away again below.
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - bring-up.vq*");
  Control<QSlider>("tbCh1")->setValue(250);
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - bring-up.vq");
  // The scene has mute on, so this click unmutes. It shows that the button counts for the mark as
  // the faders do.
  QTest::mouseClick(Control<QPushButton>("btMute"), Qt::LeftButton);
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - bring-up.vq*");
}

TEST_F(MixerSceneTest, ADbValueTakesTheNearestPositionAndMonitorOffChoosesNoSource) {
  StartMixer();
  // A source is chosen first so that "monitor off" has something to undo. Without it the checks on
  // the source and the buttons would hold even if the command did nothing.
  QTest::mouseClick(Control<QRadioButton>("rbMon2"), Qt::LeftButton);
  Wire();
  // -6.06 dB lies between positions 250 (-6.0) and 251 (-6.072), nearer 251;
  // read without its fraction it would be 250.
  const QString Path = Write("db.vq", "gain ch1 -6.06\ngain mon 40\ngain sum -80\nmonitor off\n");
  QString Error;
  ASSERT_TRUE(FWindow->OpenScene(Path, Error)) << Error.toStdString();
  EXPECT_EQ(FWindow->State().Position(TMixerOutput::Ch1), 251);
  // 40 dB and -80 dB lie beyond the two ends of the slider, so the nearest positions are the ends
  // themselves: 0 for the monitor and 1000, which is -60 dB, for the sum.
  EXPECT_EQ(FWindow->State().Position(TMixerOutput::Mon), 0);
  EXPECT_EQ(FWindow->State().Position(TMixerOutput::Sum), 1000);
  EXPECT_EQ(FWindow->State().MonitorSource, kMonitorSourceNone);
  for (const char* Button : {"rbMon1", "rbMon2", "rbMon3", "rbMon4", "rbMonMix"})
    EXPECT_FALSE(Control<QRadioButton>(Button)->isChecked()) << Button;
  const std::string Applied = Wire();
  // Three faders move and the monitor source goes, one round for each.
  ASSERT_EQ(Applied.size(), 4 * kRoundBytes);
  // A round carries the values of the whole mixer, so the last of the four shows the result of the
  // scene: channel 1 at 251, channels 2 to 4 still at 166, the sum at the bottom, the monitor at
  // the top and no source chosen.
  EXPECT_EQ(Applied.substr(3 * kRoundBytes), Round(Values({8339114, kAt166, kAt166, kAt166, kBottom, 66791300})));
}

TEST_F(MixerSceneTest, AWrongSceneIsRefusedWholeWithItsFileLineAndReason) {
  StartMixer();
  Wire();
  // Compared after each case. As no case may change the mixer, one copy taken here serves the
  // whole table.
  const TMixerState Before = FWindow->State();
  const QString Title = FWindow->windowTitle();
  // 1001 is one past the last position. A comma separates commands, so "gain ch1 -6,5" is read as
  // "gain ch1 -6" and a command "5", and the message names the 5. The commands from "wait" to
  // "send" are told apart from "frobnicate": they are known but have no place in a scene. Some
  // messages are given only by their beginning, as the test looks for them inside the full text.
  const struct {
    const char* Line;
    const char* Message;
  } Cases[] = {
      {"gain ch1 pos 1001", "bad.vq:2: gain: '1001' is not a slider position"},
      {"gain ch5 -6", "bad.vq:2: gain: 'ch5' is not an output"},
      {"gain ch1 -6,5", "bad.vq:2: '5' is not a command"},
      {"monitor 5", "bad.vq:2: monitor: '5' is not a monitor source"},
      {"mute maybe", "bad.vq:2: mute: 'maybe' is neither on nor off"},
      {"wait 100", "bad.vq:2: wait: not a scene command: a scene holds only gain, monitor and mute"},
      {"codecs", "bad.vq:2: codecs: not a scene command: a scene holds only gain, monitor and mute"},
      {"program", "bad.vq:2: program: not a scene command"},
      {"init", "bad.vq:2: init: not a scene command"},
      {"send F10200", "bad.vq:2: send: not a scene command"},
      {"frobnicate", "bad.vq:2: 'frobnicate' is not a command"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    // The wrong line stands second, between two good ones. Were the scene carried out line by
    // line, channel 2 would already have gone from 166 to 0 when the error is met, and the checks
    // below would see it.
    const QString Path = Write("bad.vq", QByteArray("gain ch2 pos 0\n") + Case.Line + "\nmute on\n");
    QString Error;
    EXPECT_FALSE(FWindow->OpenScene(Path, Error));
    EXPECT_TRUE(Error.contains(Case.Message)) << Error.toStdString();
    EXPECT_TRUE(Error.contains("nothing was changed")) << Error.toStdString();
    EXPECT_EQ(Wire(), "");
    EXPECT_EQ(FWindow->State(), Before);
    EXPECT_EQ(FWindow->windowTitle(), Title);
  }
  QString Error;
  // No line can be named here, as there is no text to read; the message speaks of the file as a
  // whole.
  EXPECT_FALSE(FWindow->OpenScene(FFolder.filePath("missing.vq"), Error));
  EXPECT_TRUE(Error.contains("Cannot open the scene")) << Error.toStdString();
  EXPECT_EQ(Wire(), "");
}

// A FIFO whose writer stays (the test's own), a device, a folder: none is
// opened, so none holds the window up; each is refused with its reason.
TEST_F(MixerSceneTest, ASceneThatIsNoRegularFileIsRefusedWithoutBeingOpened) {
  StartMixer();
  Wire();
  const TMixerState Before = FWindow->State();
  const QString Fifo = FFolder.filePath("fifo.vq");
  ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  // Opened for both reading and writing, a FIFO on Linux does not wait for a second party. The
  // descriptor also counts as a writer, so a reader gets no end of file while it is open.
  const int Writer = open(QFile::encodeName(Fifo).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(Writer, 0);
  // A complete and correct scene of eight bytes waits in the FIFO, so a mixer that did read it
  // would find nothing wrong with the text. Only the kind of file can be the reason for the
  // refusal.
  ASSERT_EQ(write(Writer, "mute on\n", 8), 8);
  // Should the mixer wait on it, the writer goes after a while and the wait ends.
  std::promise<void> Done;
  // Closes the writer when Done is set or after 3 seconds, whichever comes first. A mixer stuck on
  // the FIFO then gets its end of file and the test goes on to fail at the limit of 1000 ms
  // instead of hanging.
  std::thread Closer([Writer, Finished = Done.get_future()] {
    Finished.wait_for(std::chrono::seconds(3));
    close(Writer);
  });
  const QString Folder = FFolder.filePath("folder.vq");
  ASSERT_TRUE(QDir().mkpath(Folder));
  // Each would go wrong in its own way if it were read: the FIFO gives no end while its writer
  // stays, /dev/zero gives zero bytes without end, and a folder holds no text.
  for (const QString& Path : {Fifo, QString("/dev/zero"), Folder}) {
    SCOPED_TRACE(Path.toStdString());
    QElapsedTimer Took;
    Took.start();
    QString Error;
    EXPECT_FALSE(FWindow->OpenScene(Path, Error));
    EXPECT_LT(Took.elapsed(), 1000) << "the mixer waited on it";
    EXPECT_TRUE(Error.contains("Cannot open the scene")) << Error.toStdString();
    EXPECT_TRUE(Error.contains("it is not a regular file")) << Error.toStdString();
    EXPECT_EQ(FWindow->State(), Before);
  }
  EXPECT_EQ(Wire(), "");
  // Spares the thread the rest of its 3 seconds. It has to be joined before it is destroyed, as
  // destroying a thread that still runs ends the program.
  Done.set_value();
  Closer.join();
}

// Ctrl+S over an existing scene on a full disk: the old scene stays as it
// was, the user is told why, and the title keeps its mark of unsaved
// changes; a new name leaves no file behind.
TEST_F(MixerSceneTest, SavingOnAFullDiskKeepsTheOldSceneAndSaysWhy) {
  // Without a prepared folder the test hands over to RunOnAFullDisk() and goes no further itself.
  // What follows relies on FullDiskFolder() naming a place that can be filled.
  if (FullDiskFolder().empty()) return RunOnAFullDisk();
  StartMixer();
  const QString Keep = QString::fromStdString(FullDiskFolder()) + "/keep.vq";
  QString Error;
  // The first save is made while there is still room. It gives the old scene that must survive,
  // and it ties the window to that file, which the title then names.
  ASSERT_TRUE(FWindow->SaveScene(Keep, Error)) << Error.toStdString();
  QFile Kept(Keep);
  ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
  const QByteArray Before = Kept.readAll();
  // Closed so that it can be opened again after the failed save; opening a QFile that is already
  // open fails.
  Kept.close();
  // Makes the next save differ from the file, so that an old scene overwritten in part or in full
  // could be told from an untouched one.
  Control<QSlider>("tbCh1")->setValue(251);
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - keep.vq*");
  ASSERT_TRUE(FillTheDisk());

  EXPECT_FALSE(FWindow->SaveScene(Keep, Error));
  EXPECT_TRUE(Error.contains("Cannot save the scene")) << Error.toStdString();
  EXPECT_TRUE(Error.contains("the disk is full")) << Error.toStdString();
  ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(Kept.readAll(), Before) << "the old scene was changed";
  // A save that failed must not count as one: the change to channel 1 is still nowhere but in the
  // window, and the star says so.
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - keep.vq*");

  const QString Fresh = QString::fromStdString(FullDiskFolder()) + "/fresh.vq";
  EXPECT_FALSE(FWindow->SaveScene(Fresh, Error));
  EXPECT_TRUE(Error.contains("the disk is full")) << Error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Fresh)) << "a file was left under the new name";
  // The whole listing is compared, so a leftover under some other name would show as well, not
  // only one called fresh.vq.
  EXPECT_EQ(QDir(QString::fromStdString(FullDiskFolder())).entryList(QDir::Files),
            (QStringList{"filler", "keep.vq"}));
  // The failed save under the new name does not take that name over either; the window still
  // belongs to keep.vq.
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - keep.vq*");
}

TEST_F(MixerSceneTest, TheContextMenuHasTheSceneCommandsWithTheirKeys) {
  StartMixer();
  // The window's own context menu shows its actions (after a control's MIDI items).
  EXPECT_EQ(FWindow->contextMenuPolicy(), Qt::DefaultContextMenu);
  const struct {
    const char* Name;
    const char* Text;
    QKeySequence Keys;
  } Cases[] = {{"actOpenScene", "Open scene...", QKeySequence(Qt::CTRL | Qt::Key_O)},
               {"actSaveScene", "Save scene...", QKeySequence(Qt::CTRL | Qt::Key_S)}};
  for (const auto& Case : Cases) {
    auto* Action = Control<QAction>(Case.Name);
    ASSERT_NE(Action, nullptr);
    EXPECT_EQ(Action->text(), Case.Text);
    EXPECT_EQ(Action->shortcut(), Case.Keys);
    // Qt reacts to an action's shortcut only if the action has been added to a widget, so Ctrl+O
    // and Ctrl+S depend on this as much as the menu does.
    EXPECT_TRUE(FWindow->actions().contains(Action));
  }
}

TEST_F(MixerSceneTest, ASceneDroppedOnTheWindowIsOpened) {
  StartMixer();
  Wire();
  const QString Path = Write("dropped.vq", "gain ch3 pos 400\n");
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Path)});
  // The events are made by hand and sent straight to the window, so no drag by the window system
  // is needed. As in a real drag, the enter event comes first and has to be accepted before the
  // drop.
  QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FWindow.get(), &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FWindow.get(), &Drop);
  EXPECT_EQ(FWindow->State().Position(TMixerOutput::Ch3), 400);
  EXPECT_EQ(Wire().size(), kRoundBytes);
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - dropped.vq");

  QMimeData Other;
  Other.setUrls({QUrl::fromLocalFile(FFolder.filePath("capture.bin"))});
  QDragEnterEvent Refused(QPoint(10, 10), Qt::CopyAction, &Other, Qt::LeftButton, Qt::NoModifier);
  // Cleared beforehand, so that an accepted event could only come from the window itself.
  Refused.setAccepted(false);
  QApplication::sendEvent(FWindow.get(), &Refused);
  EXPECT_FALSE(Refused.isAccepted()) << "only a scene is taken";
}

TEST_F(MixerSceneTest, ASceneOnTheCommandLineIsOpenedAfterTheStartUp) {
  const QString Path = Write("bring-up.vq", "gain ch1 pos 250\ngain mon pos 0\nmonitor 2\nmute on\n");
  PseudoTerminal Line;
  // The program entry itself, with the port dialog answered with OK.
  TChildProcess Mixer(VELQUOR_FAULT_MIXER, {{"VELQUOR_SERIAL_PORTS", Line.DevicePath()}, {"QT_QPA_PLATFORM", "offscreen"}},
                      {Path});
  std::string Reply;
  // Skips what the program prints before it is ready. The loop also ends when no line comes in
  // time, and the assertion after it tells the two endings apart.
  while (Mixer.ReadLine(Reply, 20000) && Reply != "ready") {
  }
  ASSERT_EQ(Reply, "ready");
  const std::string Bytes = Line.ReadUntilQuiet(300);
  // Two codec frames of 585 bytes, the program frame of 180 and seven rounds, as a start-up
  // without a scene sends them.
  constexpr std::size_t kStartupBytes = 2 * 585 + 180 + 7 * kRoundBytes;
  ASSERT_EQ(Bytes.size(), kStartupBytes + 3 * kRoundBytes + 8) << "the start-up, two faders, the monitor, mute";
  // What the scene sets is what velquor_ctl sets; the rest stays as the start-up left it.
  const QJsonObject Mixed = Decoded(Bytes)["coefficients"].toObject();
  const QJsonObject Scene = Decoded(SentByCtl(Path))["coefficients"].toObject();
  // The keys are sorted as text, which puts "11" before "4". The scene touches seven of the twelve
  // coefficients; the other five are checked against the start-up value below.
  EXPECT_EQ(Scene.keys(), (QStringList{"0", "11", "4", "5", "6", "7", "8"}));
  for (const QString& Index : Scene.keys()) EXPECT_EQ(Mixed[Index], Scene[Index]) << Index.toStdString();
  for (const char* Index : {"1", "2", "3", "9", "10"}) EXPECT_EQ(Mixed[Index].toInteger(), kAt166) << Index;
  EXPECT_EQ(Decoded(Bytes)["muted"], QJsonValue(true));
  Mixer.WriteLine("quit");
  EXPECT_EQ(Mixer.Wait(10000), 0);
}

TEST_F(MixerSceneTest, ASceneOpenedRightAfterTheStartUpIsNotTakenForItsLastNotifications) {
  {
    // CreateWindow() is called directly here. StartMixer() leaves the clock 1000 ticks after the
    // window's creation, well past the guard this test needs to be inside.
    TStartupAnswerer Answerer;
    CreateWindow();
  }
  FWindow->show();
  Wire();
  // The clock still stands where start-up ended: within the 50 ms guard.
  const QString Path = Write("early.vq", "gain ch2 pos 500\n");
  QString Error;
  ASSERT_TRUE(FWindow->OpenScene(Path, Error)) << Error.toStdString();
  EXPECT_EQ(FWindow->State().Position(TMixerOutput::Ch2), 500);
  // One round, and not an empty line: a change made by a scene counts even at a moment when a
  // notification from a slider would be ignored.
  EXPECT_EQ(Wire(), Round(Values({kAt166, 1058571, kAt166, kAt166, kAt166, kAt166})));
}

TEST_F(MixerSceneTest, AFileNameIsShownLegibleInTheMessageAndTheTitle) {
  StartMixer();
  Wire();
  // The command is a wrong one on purpose, as the refusal is what puts the file's name into a
  // message. The name holds an escape character, which must come out as the four visible
  // characters \x1B.
  const QString Wrong = Write("odd\x1B[2Jname.vq", "wait 1\n");
  QString Error;
  EXPECT_FALSE(FWindow->OpenScene(Wrong, Error));
  EXPECT_TRUE(Error.contains("odd\\x1B[2Jname.vq:1: wait: not a scene command")) << Error.toStdString();
  EXPECT_FALSE(Error.contains(QChar(0x1B))) << Error.toStdString();
  const QString Right = Write("two\nlines.vq", "mute on\n");
  ASSERT_TRUE(FWindow->OpenScene(Right, Error)) << Error.toStdString();
  // The title goes through the same treatment: the line break in the name, character 0A, is shown
  // as \x0A and the title stays on one line.
  EXPECT_EQ(FWindow->windowTitle(), "Velquor Mixer Demo - COM1 - two\\x0Alines.vq");
}

}  // namespace
