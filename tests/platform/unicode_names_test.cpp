// File names in any script reach the three programs whole: a scene named in
// Cyrillic, Greek, Chinese or with an emoji is read by velquor_ctl, a capture
// so named is decoded by velquor_board, and the mixer names such a file as it
// was given. On Windows the programs are started by their UTF-16 command line
// (QProcess), as Explorer starts them, so a name outside the ANSI code page
// shows whether they read that line or the ANSI one ("?????.vq").
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/board/board_process.h"
#include "tests/ctl/ctl_process.h"
#include "tests/support/program_run.h"

using namespace velquor::test;

namespace {

const QByteArray kMuteOnFrame("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8);

// Names in scripts that no single ANSI code page holds together.
const char* const kNames[] = {"сцена", "σκηνή", "場景", "🎚️ mix", "Jürgen"};

bool WriteFile(const QString& Path, const QByteArray& Bytes) {
  QFile File(Path);
  return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
}

ProgramRun RunMixer(const QStringList& Arguments) {
  QProcess Mixer;
  Mixer.start(VELQUOR_MIXER_BIN, Arguments);
  if (!Mixer.waitForStarted()) return NotStarted(Mixer);
  return FinishProgram(Mixer, 60000);
}

TEST(UnicodeNames, EveryProgramTakesAFileNamedInAnyScript) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  for (const char* Name : kNames) {
    const QString Base = QString::fromUtf8(Name);
    const QString Scene = QDir::toNativeSeparators(Dir.filePath(Base + ".vq"));
    ASSERT_TRUE(WriteFile(Scene, "mute on\n")) << Name;
    const TCtlRun Ctl = RunCtl({"--hex", "--script", Scene});
    EXPECT_EQ(Ctl.Exit, 0) << Name << ": " << Ctl.Failure << Ctl.Err.toStdString();
    EXPECT_EQ(Ctl.Out.trimmed(), "1B 00 F1 02 00 01 1B 01") << Name;

    const QString Capture = QDir::toNativeSeparators(Dir.filePath(Base + ".bin"));
    ASSERT_TRUE(WriteFile(Capture, kMuteOnFrame)) << Name;
    const BoardRun Board = RunBoard({"--decode", Capture, "--scene"});
    EXPECT_EQ(Board.Exit, 0) << Name << ": " << Board.Failure << Board.Err.toStdString();
    EXPECT_TRUE(Board.Out.contains("mute on")) << Name << ": " << Board.Out.toStdString();

    // A file that is no scene is refused by its name, as given.
    const ProgramRun Mixer = RunMixer({Base + ".txt"});
    EXPECT_EQ(Mixer.Exit, 2) << Name << ": " << Mixer.Failure;
    EXPECT_TRUE(Mixer.Err.contains((Base + ".txt").toUtf8())) << Name << ": " << Mixer.Err.toStdString();
  }
}

TEST(UnicodeNames, AMissingFileIsNamedAsGiven) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Missing = QDir::toNativeSeparators(Dir.filePath(QString::fromUtf8("сцена.vq")));
  const TCtlRun Ctl = RunCtl({"--hex", "--script", Missing});
  EXPECT_NE(Ctl.Exit, 0);
  EXPECT_TRUE(Ctl.Err.contains("сцена.vq")) << Ctl.Err.toStdString();
}

}  // namespace
