// A velquor_ctl script against the virtual board: the live board on its
// pseudo-terminal traces what it decoded, and the board's decoder, given the
// bytes that reached the line, reads back the state the script asked for.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/board/board_process.h"
#include "tests/ctl/ctl_process.h"
#include "tests/support/pseudo_terminal.h"

using namespace velquor::test;

namespace {

// A board's bring-up as a test engineer would script it.
const QByteArray kBringUp =
    "# bring-up of one board\n"
    "init\n"
    "mute on\n"
    "gain ch1 -6          # a dB value\n"
    "gain ch2 pos 250     # where a slider at 250 stands\n"
    "gain ch3 pos 1000, gain ch4 +15\n"
    "gain sum 0\n"
    "gain mon pos 166\n"
    "monitor mix\n"
    "wait 50\n"
    "mute off\n";

TEST(CtlOnTheBoard, TheLiveBoardDecodesEveryCommandOfAScript) {
  QProcess Board;
  ASSERT_TRUE(StartBoard(Board, {"--trace"}));
  QByteArray Seen;
  // The board's first line of output is the device path. Waiting for the line break ensures that
  // the path is complete before it is cut out.
  ASSERT_TRUE(WaitForOutput(Board, Seen, "\n")) << Board.readAllStandardError().toStdString();
  const QString Device = QString::fromLatin1(Seen.left(Seen.indexOf('\n')));
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  QFile Script(Folder.filePath("bring-up.vq"));
  ASSERT_TRUE(Script.open(QIODevice::WriteOnly) && Script.write(kBringUp) == kBringUp.size());
  // Closing flushes the buffered text to disk, so the separate process started next reads the
  // whole script.
  Script.close();

  const TCtlRun Run = RunCtl({"--port", Device, "--script", Script.fileName()});
  EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
  // The blank after each coefficient keeps a value from matching the beginning of a longer number.
  // With 0 dB at 16777216, -6 dB is 16777216 x 10^(-6/20) = 8408526, and position 250 gives the
  // same. The +15 comes out as 66791300, which is the factor for +12 dB.
  for (const char* Line : {"codec 1 R7=0x006", "program load of 43 words from 0x0000", "mute on",
                           "coefficient 0 (channel 1 gain) := 8408526 ", "coefficient 1 (channel 2 gain) := 8408526 ",
                           "coefficient 2 (channel 3 gain) := 16777 ", "coefficient 3 (channel 4 gain) := 66791300 ",
                           "coefficient 10 (sum gain, second coefficient) := 16777216 ",
                           "coefficient 11 (monitor gain) := 16870186 ", "mute off"})
    EXPECT_TRUE(WaitForOutput(Board, Seen, Line)) << Line << "\n" << Seen.toStdString();
  // Checked only after the wait for the last command's trace, so that it covers the output of the
  // whole script.
  EXPECT_FALSE(Seen.contains("error")) << Seen.toStdString();
  Board.terminate();
  // The board runs until told to stop. If it has not ended after five seconds it is killed, and
  // the last wait makes sure the process is gone before its object is destroyed.
  if (!Board.waitForFinished(5000)) Board.kill();
  Board.waitForFinished();
}

// No live board takes part: the command's bytes are captured from a bare pseudo-terminal and then
// decoded in a separate run.
TEST(CtlOnTheBoard, TheBoardsDecoderReadsBackTheStateTheScriptAskedFor) {
  PseudoTerminal Line;
  const TCtlRun Run = RunCtl({"--port", QString::fromStdString(Line.DevicePath()), "--script", "-"}, kBringUp);
  ASSERT_EQ(Run.Exit, 0) << Run.Err.toStdString();
  const std::string Bytes = Line.ReadUntilQuiet(200);

  const BoardRun Decoded = RunBoard({"--decode", "-", "--json"}, QByteArray::fromStdString(Bytes));
  ASSERT_EQ(Decoded.Exit, 0) << Decoded.Err.toStdString();
  const QJsonObject State = QJsonDocument::fromJson(Decoded.Out).object();
  EXPECT_EQ(State["address"].toInt(), 0xF1);
  // The default of true makes a missing field fail instead of reading as "not muted".
  EXPECT_EQ(State["muted"].toBool(true), false);
  EXPECT_TRUE(State["errors"].toArray().isEmpty());

  const QJsonObject Coefficients = State["coefficients"].toObject();
  const std::pair<const char*, int> Expected[] = {
      {"0", 8408526}, {"1", 8408526}, {"2", 16777},    {"3", 66791300},  {"4", 0},         {"5", 0},
      {"6", 0},       {"7", 0},       {"8", 16777216}, {"9", 16777216}, {"10", 16777216}, {"11", 16870186}};
  EXPECT_EQ(Coefficients.size(), 12);
  // Four of the expected values are 0, which is also what a missing entry would give by default;
  // -1 tells the two apart.
  for (auto [Index, Value] : Expected) EXPECT_EQ(Coefficients[Index].toInt(-1), Value) << "coefficient " << Index;

  const QJsonArray Program = State["program"].toObject()["words"].toArray();
  ASSERT_EQ(Program.size(), 43);
  // Read as a double because 2147483648 is one more than a 32-bit int can hold.
  EXPECT_EQ(Program.first().toDouble(), 2147483648.0);  // 0x80000000
  EXPECT_EQ(Program.last().toDouble(), 16777216.0);     // 0x01000000
  const QJsonArray Codecs = State["codecs"].toArray();
  ASSERT_EQ(Codecs.size(), 2);
  // 70 is 0x46 and 6 is 0x06: register 7 is the one that the two codecs set differently.
  EXPECT_EQ(Codecs[0].toObject()["registers"].toObject()["7"].toInt(), 70);
  EXPECT_EQ(Codecs[1].toObject()["registers"].toObject()["7"].toInt(), 6);
  EXPECT_EQ(Codecs[1].toObject()["registers"].toObject()["9"].toInt(), 1);
}

// The bytes velquor_ctl sends for Script (on standard input) to a line of its own.
std::string BytesOfScript(const QByteArray& Script) {
  // A new line for each call keeps the bytes of two scripts apart.
  PseudoTerminal Line;
  const TCtlRun Run = RunCtl({"--port", QString::fromStdString(Line.DevicePath()), "--script", "-"}, Script);
  // A fatal assertion cannot be used in a function that returns a value, so a failed run is
  // recorded and the bytes are still returned.
  EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
  return Line.ReadUntilQuiet(200);
}

QJsonObject DecodedState(const std::string& Bytes) {
  const BoardRun Decoded = RunBoard({"--decode", "-", "--json"}, QByteArray::fromStdString(Bytes));
  EXPECT_EQ(Decoded.Exit, 0) << Decoded.Err.toStdString();
  return QJsonDocument::fromJson(Decoded.Out).object();
}

// A round trip: the script's bytes are decoded into a scene, the scene is sent as a script itself,
// and the two decoded states must agree. A gain rounded on the way would show up as a different
// coefficient.
TEST(CtlOnTheBoard, TheBoardsSceneOfACaptureSentByCtlGivesTheSameCoefficients) {
  // Gains as positions and as dB values that no position gives.
  const QByteArray Setup = "init\n"
                           "gain ch1 -6.43, gain ch2 pos 333, gain ch3 3.141, gain ch4 pos 1000\n"
                           "gain sum -17.5, gain mon pos 12\n"
                           "monitor 4\n"
                           "mute on\n";
  const std::string Capture = BytesOfScript(Setup);
  const BoardRun Scene = RunBoard({"--decode", "-", "--scene"}, QByteArray::fromStdString(Capture));
  ASSERT_EQ(Scene.Exit, 0) << Scene.Err.toStdString();
  // Looks for a line starting with "# " after a line break, so a heading on the very first line is
  // allowed.
  EXPECT_FALSE(Scene.Out.contains("\n# ")) << "every value has its exact command\n" << Scene.Out.toStdString();

  const QJsonObject First = DecodedState(Capture);
  const QJsonObject Again = DecodedState(BytesOfScript(Scene.Out));
  EXPECT_EQ(Again["coefficients"], First["coefficients"]);
  // Two missing objects would also compare equal, so the count shows that there was something to
  // compare.
  EXPECT_EQ(First["coefficients"].toObject().size(), 12);
  EXPECT_EQ(Again["muted"], QJsonValue(true));
  // A missing key reads as undefined, which differs from null, so the field must be present and
  // explicitly null.
  EXPECT_EQ(Again["program"], QJsonValue(QJsonValue::Null)) << "a scene holds no program load";
}

}  // namespace
