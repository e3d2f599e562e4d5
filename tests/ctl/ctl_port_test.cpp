// The real velquor_ctl on real pseudo-terminals: the commands reach the
// device it is given, once each; a wrong command line or script, and a port
// that cannot be opened, write nothing at all; a device that goes away or
// stalls ends the run with exit 4; a stop signal ends it between commands,
// with the device's settings put back.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <unistd.h>

#include "serial/simple232.h"
#include "tests/ctl/ctl_process.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_settings.h"

using namespace velquor::test;

namespace {

// The quiet time in milliseconds for reads whose end is not known beforehand, above all those that
// expect no bytes. A test that must act while velquor_ctl still runs reads a known number of bytes
// with ReadExactly instead.
constexpr int kQuietMs = 200;
// One single argument with two commands, so the runs that use it also need the blanks inside an
// argument to separate words.
const QString kMuteOnOff = "mute on, mute off";
// Two frames of eight bytes, which differ only in the sixth byte: 01 for on, 00 for off.
const char* const kMuteOnOffBytes = "1B 00 F1 02 00 01 1B 01 1B 00 F1 02 00 00 1B 01";

QString Device(const PseudoTerminal& Board) { return QString::fromStdString(Board.DevicePath()); }

// Three commands give four frames, because a gain is sent as a value frame and then an index
// frame. A second mute on or a missing frame would change the compared text.
TEST(CtlPort, TheCommandsReachTheDeviceGivenAndThePortIsClosedAtTheEnd) {
  PseudoTerminal Board;
  const TCtlRun Run = RunCtl({"--port", Device(Board), "mute", "on", ",", "gain", "ch1", "0", ",", "mute", "off"});
  EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
  // A run that succeeds prints nothing on either stream.
  EXPECT_EQ(Run.Out + Run.Err, "");
  EXPECT_EQ(Hex(Board.ReadUntilQuiet(kQuietMs)),
            "1B 00 F1 02 00 01 1B 01 "
            "1B 00 F1 00 20 00 00 00 00 01 1B 01 1B 00 F1 00 20 20 00 01 00 00 1B 01 "
            "1B 00 F1 02 00 00 1B 01");
  // Closed: the mixer's own port code can take the device now.
  ScopedPortTable Table({Board.DevicePath()});
  // Port 1 is the first entry of the table, here the board. A device still held by velquor_ctl
  // would be refused as in use.
  EXPECT_TRUE(ComOpen(1));
  ComClose();
}

TEST(CtlPort, ADevicePathOutsideTheTableIsOpenedItselfEvenWithAColonInItsName) {
  PseudoTerminal Board;
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString Link = Folder.filePath("board:1");
  // The link gives the board a name with a colon, the character that separates the entries of the
  // port table.
  ASSERT_TRUE(QFile::link(Device(Board), Link));
  // The only table entry is a device that does not exist, so bytes on the board prove that the
  // path itself was opened.
  ScopedPortTable Table({"/dev/ttyUSB-not-there"});
  const TCtlRun Run = RunCtl({"--port", Link, kMuteOnOff});
  EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
  EXPECT_EQ(Hex(Board.ReadUntilQuiet(kQuietMs)), kMuteOnOffBytes);
}

// The empty first entry makes the board number 2. The second pass through the loop also needs the
// first run to have released the port.
TEST(CtlPort, ComNIsThePortOfTheMixersTable) {
  PseudoTerminal Board;
  ScopedPortTable Table({"", Board.DevicePath()});
  for (const char* Port : {"COM2", "2"}) {
    const TCtlRun Run = RunCtl({"--port", Port, kMuteOnOff});
    EXPECT_EQ(Run.Exit, 0) << Port << ": " << Run.Err.toStdString();
    EXPECT_EQ(Hex(Board.ReadUntilQuiet(kQuietMs)), kMuteOnOffBytes) << Port;
  }
}

// A run on a working board that must fail before its first byte. Message is only the beginning of
// the expected text, so the rest may change without breaking the case.
struct TNothingSentCase {
  const char* Name;
  QStringList Arguments;  // after --port DEVICE
  QByteArray Script;      // standard input
  int Exit;
  std::string Message;  // the start of standard error
};

// The commands before the wrong one are right, so a program that sent each command as soon as it
// had read it would leave the bytes of init on the board.
TEST(CtlPort, AWrongCommandLineOrScriptWritesNothing) {
  const TNothingSentCase Cases[] = {
      {"unknown command", {"init", ",", "mute", "on", ",", "gian"}, {}, 2,
       "velquor_ctl: command 3: 'gian' is not a command"},
      {"bad position in a script", {"--script", "-"}, "init\nmute on\ngain ch2 pos 1001\n", 2,
       "velquor_ctl: <stdin>:3: gain: '1001' is not a slider position"},
      {"bad dB value", {"init, gain sum -6dB"}, {}, 2, "velquor_ctl: command 2: gain: '-6dB' is not a dB value"},
      {"hex of odd length", {"init, send F1 020"}, {}, 2, "velquor_ctl: command 2: send: '020' has an odd number"},
      {"hex with another character", {"init, send F1:02"}, {}, 2, "velquor_ctl: command 2: send: 'F1:02' holds ':'"},
      {"missing argument", {"init, wait"}, {}, 2, "velquor_ctl: command 2: wait: missing the milliseconds"},
  };
  PseudoTerminal Board;
  for (const TNothingSentCase& Case : Cases) {
    const TCtlRun Run = RunCtl(QStringList{"--port", Device(Board)} + Case.Arguments, Case.Script);
    EXPECT_EQ(Run.Exit, Case.Exit) << Case.Name;
    EXPECT_EQ(Run.Err.toStdString().rfind(Case.Message, 0), 0u) << Case.Name << ": " << Run.Err.toStdString();
    // The board is shared by all cases, so it is read after each run; bytes found here belong to
    // the case just named.
    EXPECT_EQ(Hex(Board.ReadUntilQuiet(kQuietMs)), "") << Case.Name;
  }
}

TEST(CtlPort, APortInUseGivesTheMixersReasonAndExit3) {
  PseudoTerminal Board;
  ScopedPortTable Table({Board.DevicePath()});
  // The port is opened by this very process, which is why the message below must name getpid() as
  // the holder.
  ASSERT_TRUE(ComOpen(1));  // held by the test, as another program would hold it
  const TCtlRun Run = RunCtl({"--port", "COM1", kMuteOnOff});
  ComClose();
  EXPECT_EQ(Run.Exit, 3);
  EXPECT_EQ(Run.Err.toStdString(), "velquor_ctl: COM1 (" + Board.DevicePath() +
                                       ") could not be opened: it is in use by another program (process " +
                                       std::to_string(getpid()) + ").\n");
  EXPECT_EQ(Hex(Board.ReadUntilQuiet(kQuietMs)), "");
}

TEST(CtlPort, APortThatIsNoSerialDeviceGivesTheMixersReasonAndExit3) {
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const std::string File = Folder.filePath("capture.bin").toStdString();
  const QByteArray Kept = "a file that must stay as it is";
  {
    // The block closes the file, and so writes out its buffer, before velquor_ctl gets to open it.
    QFile Writer(QString::fromStdString(File));
    ASSERT_TRUE(Writer.open(QIODevice::WriteOnly) && Writer.write(Kept) == Kept.size());
  }
  ScopedPortTable Table({"/dev/ttyUSB-not-there"});
  // Three ways to fail: a number past the one-entry table, an entry whose device is missing, and a
  // regular file. The last row points into File, which therefore has to live as long as Cases.
  const struct {
    const char* Port;
    std::string Message;
  } Cases[] = {
      {"COM4", "velquor_ctl: COM4 stands for no device on this computer."},
      {"COM1", "velquor_ctl: COM1 (/dev/ttyUSB-not-there) could not be opened: the device is not there"},
      {File.c_str(), "velquor_ctl: " + File + " could not be opened: it is not a serial port."},
  };
  for (const auto& Case : Cases) {
    const TCtlRun Run = RunCtl({"--port", Case.Port, kMuteOnOff});
    EXPECT_EQ(Run.Exit, 3) << Case.Port;
    EXPECT_EQ(Run.Err.toStdString().rfind(Case.Message, 0), 0u) << Case.Port << ": " << Run.Err.toStdString();
  }
  QFile Reader(QString::fromStdString(File));
  ASSERT_TRUE(Reader.open(QIODevice::ReadOnly));
  // Unchanged contents show that trying the file as a port neither emptied it nor wrote the
  // commands into it.
  EXPECT_EQ(Reader.readAll(), Kept);
}

// The wait is command 2 and sends nothing, so the loss shows at command 3, the first write after
// it, and command 4 must not be tried.
TEST(CtlPort, ADeviceThatGoesAwayEndsTheRunWithExit4AndNothingAfterIt) {
  PseudoTerminal Board;
  ScopedPortTable Table({Board.DevicePath()});
  QProcess Ctl;
  ASSERT_TRUE(StartCtl(Ctl, {"--port", "COM1", "mute on, wait 2000, mute off, mute on"}));
  // These eight bytes are the whole first command; once they are here, the 2000 ms wait leaves
  // time to remove the board.
  EXPECT_EQ(Hex(Board.ReadExactly(8)), "1B 00 F1 02 00 01 1B 01");
  Board.CloseFarEnd();  // the board is gone while the script waits
  const TCtlRun Run = FinishCtl(Ctl);
  EXPECT_EQ(Run.Exit, 4);
  const std::string Err = Run.Err.toStdString();
  EXPECT_EQ(Err.rfind("velquor_ctl: command 3 (mute off) did not go out in full. The connection to COM1 (" +
                          Board.DevicePath() + ") was lost: the device has gone away (",
                      0),
            0u)
      << Err;
  // The system's own reason stands between the brackets and is not compared, so the start and the
  // end of the message are checked apart.
  EXPECT_NE(Err.find("). Nothing after it was sent.\n"), std::string::npos) << Err;
}

TEST(CtlPort, ADeviceThatTakesNoMoreBytesEndsTheRunWithExit4) {
  PseudoTerminal Board;  // read by nobody: the line fills up and stalls
  QProcess Ctl;
  ASSERT_TRUE(StartCtl(Ctl, {"--port", Device(Board), "--script", "-"}));
  QByteArray Script;
  // A program frame has 180 bytes, so 1000 lines ask for 180000.
  for (int Line = 0; Line < 1000; ++Line) Script += "program\n";  // 180 KB
  Ctl.write(Script);
  const TCtlRun Run = FinishCtl(Ctl);
  EXPECT_EQ(Run.Exit, 4);
  const std::string Err = Run.Err.toStdString();
  // Which line gets stuck depends on how much the terminal buffers, so the line number is left out
  // of both checks.
  EXPECT_NE(Err.find(") did not go out in full. The connection to " + Board.DevicePath() +
                     " was lost: the device took no bytes for 2 seconds. Nothing after it was sent.\n"),
            std::string::npos)
      << Err;
  EXPECT_EQ(Err.rfind("velquor_ctl: <stdin>:", 0), 0u) << Err;
}

TEST(CtlPort, AStopSignalEndsTheRunBetweenCommandsAndLeavesTheDeviceAsFound) {
  PseudoTerminal Board;
  // Taken before the start, since velquor_ctl may change the settings while it has the device
  // open.
  const termios Before = TerminalSettings(Board.DeviceFd());
  QProcess Ctl;
  // The long wait keeps mute off far away, so the signal surely comes before it is due.
  ASSERT_TRUE(StartCtl(Ctl, {"--port", Device(Board), "mute on, wait 60000, mute off"}));
  EXPECT_EQ(Hex(Board.ReadExactly(8)), "1B 00 F1 02 00 01 1B 01");
  Ctl.terminate();  // SIGTERM, as a test rig ends a run
  const TCtlRun Run = FinishCtl(Ctl);
  // 128 plus the signal number is the shell's convention for a program ended by a signal; with
  // SIGTERM as 15 it is 143.
  EXPECT_EQ(Run.Exit, 128 + SIGTERM);
  // Whether the signal came while the first command was still being written
  // or during the wait, the run ended after the first command.
  EXPECT_EQ(Run.Err.toStdString(), "velquor_ctl: stopped by signal " + std::to_string(SIGTERM) +
                                       " after command 1 (mute on); nothing after it was sent.\n");
  // The first command was read above, so a byte found now would come from a mute off sent after
  // the signal.
  EXPECT_EQ(Hex(Board.ReadUntilQuiet(kQuietMs)), "");
  EXPECT_TRUE(SameTerminalSettings(TerminalSettings(Board.DeviceFd()), Before));
}

}  // namespace
