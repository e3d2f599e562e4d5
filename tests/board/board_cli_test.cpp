// velquor_board --decode on captures of the real link: one line per frame,
// the final state as text or JSON, and the exit status.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

#include "tests/board/board_process.h"
#include "tests/board/link_on_pty.h"
#include "velquor_version.h"

using namespace velquor::test;

namespace {

// How the system's console programs end a line of text.
#ifdef _WIN32
const QByteArray kLineEnd = "\r\n";
#else
// Expected text ends its lines with this where a test compares the end of a line exactly. Tests
// that only look inside a line, or normalise the output first, don't need it.
const QByteArray kLineEnd = "\n";
#endif

// A capture of the start-up, and the same with stray bytes between its
// program load and its coefficients.
class CaptureTest : public ::testing::Test {
protected:
  // Runs once, before the suite's first test. The link's bytes are taken in two parts, so that a
  // test can put its own bytes between two whole frames without damaging either side.
  static void SetUpTestSuite() {
    LinkOnPty Link;
    ASSERT_TRUE(Link.Connected());
    Link.Processor().InitCodecs();
    Link.Processor().BeginProgram(0);
    // One program load carries all the words, so it counts as a single command frame however many
    // words there are.
    for (std::uint32_t Word : StartUpValues::Program) Link.Processor().ProgramWord(Word);
    Link.Processor().EndProgram();
    Before = Link.Take();
    // Each coefficient goes out as a value frame followed by an index frame, so these 12 writes
    // make 24 frames.
    for (int Index = 0; Index < 12; ++Index)
      Link.Processor().WriteCoefficient(Index, StartUpValues::Coefficients[Index]);
    // The mute must stay last: the cut-off test takes its three bytes from the end of After and
    // relies on their falling inside this frame.
    Link.Processor().SetMute(true);
    After = Link.Take();
  }

  // The counter gives each call within a test its own name. QFile's destructor closes the file on
  // return, so the bytes are written out before the program is started on the path.
  QString Save(const std::string& Bytes) {
    const QString Path = FDir.filePath(QString("capture%1.bin").arg(FFiles++));
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    // The size is passed because frames contain zero bytes, at which a write of a plain C string
    // would stop.
    File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    return Path;
  }

  // A parse error is recorded but does not end the test. The object returned is then empty, and
  // lookups in it give Qt's defaults.
  static QJsonObject ParseJson(const QByteArray& Out) {
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(Out, &Error);
    EXPECT_EQ(Error.error, QJsonParseError::NoError) << Error.errorString().toStdString() << "\n" << Out.toStdString();
    return Document.object();
  }

  // The state that the start-up leaves, whatever stray bytes came in between.
  static void ExpectStartUpState(const QJsonObject& State) {
    // 241 is 0xF1, the third byte of the frames addressed to this processor (1B 00 F1).
    EXPECT_EQ(State["address"].toInt(), 241);
    EXPECT_EQ(State["muted"], QJsonValue(true));
    const QJsonObject Coefficients = State["coefficients"].toObject();
    EXPECT_EQ(Coefficients.size(), 12);
    for (int Index = 0; Index < 12; ++Index)
      EXPECT_EQ(Coefficients[QString::number(Index)].toInteger(), StartUpValues::Coefficients[Index]) << Index;
    const QJsonObject Program = State["program"].toObject();
    // A missing "start" would read as 0 by default and pass for the right address; the default of
    // -1 makes it fail.
    EXPECT_EQ(Program["start"].toInt(-1), 0);
    QJsonArray Words;
    // QJsonValue has no constructor for an unsigned 32-bit number, and the conversion would be
    // ambiguous without the cast.
    for (std::uint32_t Word : StartUpValues::Program) Words.append(static_cast<qint64>(Word));
    EXPECT_EQ(Program["words"].toArray(), Words);
    const QJsonArray Codecs = State["codecs"].toArray();
    // Guards the two indexed reads below. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    ASSERT_EQ(Codecs.size(), 2);
    const QJsonObject Codec0 = Codecs[0].toObject()["registers"].toObject();
    const QJsonObject Codec1 = Codecs[1].toObject()["registers"].toObject();
    EXPECT_EQ(Codec0.size(), 11);
    // 70 is 0x46 and codec 1's 6 is 0x06: they differ in bit 6, the master mode bit, so codec 0
    // drives the clocks and codec 1 follows.
    EXPECT_EQ(Codec0["7"].toInt(), 70);
    EXPECT_EQ(Codec1["7"].toInt(), 6);
    EXPECT_EQ(Codec1["0"].toInt(), 279);
    // The program load, 12 value and 12 index frames, and the mute: 26 in all.
    EXPECT_EQ(State["frames"].toObject()["command"].toInt(), 1 + 24 + 1);
    EXPECT_EQ(State["frames"].toObject()["codec"].toInt(), 2);
  }

  // Written once by SetUpTestSuite and shared by the tests, which copy from them and must not
  // change them.
  static inline std::string Before, After;
  // Gives two errors: 55 66 is one run of bytes outside a frame, and 1B 7E is a pair that begins
  // no frame.
  static inline const std::string Stray = "\x55\x66\x1B\x7E";
  // Google Test makes a new fixture for each test, so each has its own folder, removed with its
  // captures when the test ends.
  QTemporaryDir FDir;
  int FFiles = 0;
};

TEST_F(CaptureTest, ACleanCaptureGivesItsStateAsJsonAndExitsZero) {
  const BoardRun Run = RunBoard({"--decode", Save(Before + After), "--json"});
  EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
  // Counting the newline character alone works on Windows too, where a line ends in "\r\n" and
  // still holds one of them.
  EXPECT_EQ(Run.Out.count('\n'), 1) << "one JSON object, nothing else";
  const QJsonObject State = ParseJson(Run.Out);
  ExpectStartUpState(State);
  EXPECT_EQ(State["errors"].toArray(), QJsonArray());
}

TEST_F(CaptureTest, TheFinalStateAsASceneIsAScriptOfItsGainsMonitorAndMuteOnly) {
  // The path is kept in a variable because the scene's first line repeats it.
  const QString Path = Save(Before + Stray + After);
  const BoardRun Run = RunBoard({"--decode", Path, "--scene"});
  EXPECT_EQ(Run.Exit, 1) << "the stray bytes are an error, and the scene is printed all the same";
  EXPECT_TRUE(Run.Err.isEmpty()) << Run.Err.toStdString();
  // The start-up values: the sliders at 166, 0, 1000, 250, 500 and a monitor
  // gain above +12 dB; channel 2 on the monitor; muted.
  const QByteArray Expected = "# velquor_board " VELQUOR_VERSION ": the board's state after " + Path.toUtf8() +
                              "\n"
                              "gain ch1 pos 166\n"
                              "gain ch2 pos 0\n"
                              "gain ch3 pos 1000\n"
                              "gain ch4 pos 250\n"
                              "gain sum pos 500\n"
                              "# mon: coefficient 11 holds 454761243 (+28.66 dB); the line below writes 66791300 "
                              "(+12.00 dB)\n"
                              "gain mon pos 0\n"
                              "monitor 2\n"
                              "mute on\n";
  // The decibels in the remark take 2^24 as 0 dB: 454761243 / 16777216 = 27.1, which is +28.66 dB,
  // and 66791300 / 16777216 = 3.98, which is +12.00 dB. Run is const and replace() works in place,
  // hence the copy.
  EXPECT_EQ(QByteArray(Run.Out).replace("\r\n", "\n"), Expected);
}

TEST_F(CaptureTest, AnErrorInTheMiddleIsReportedAtItsOffsetAndBothSidesAreDecoded) {
  const QString Path = Save(Before + Stray + After);
  const BoardRun Json = RunBoard({"--decode", Path, "--json"});
  EXPECT_EQ(Json.Exit, 1);
  const QJsonObject State = ParseJson(Json.Out);
  ExpectStartUpState(State);
  const QJsonArray Errors = State["errors"].toArray();
  ASSERT_EQ(Errors.size(), 2);  // the stray bytes, then the bad pair 1B 7E
  // The adjacent bytes 55 and 66 are reported once, at the offset of the first.
  EXPECT_EQ(Errors[0].toObject()["offset"].toInteger(), static_cast<qint64>(Before.size()));
  EXPECT_TRUE(Errors[0].toObject()["message"].toString().contains("0x55 between frames"));
  // The offset is that of the byte that spoils the pair: 1B stands at +2 and 7E at +3.
  EXPECT_EQ(Errors[1].toObject()["offset"].toInteger(), static_cast<qint64>(Before.size() + 3));
  EXPECT_TRUE(Errors[1].toObject()["message"].toString().contains("0x7E after 1B"));

  const BoardRun Text = RunBoard({"--decode", Path});
  EXPECT_EQ(Text.Exit, 1);
  const QList<QByteArray> Lines = Text.Out.split('\n');
  // Two codec frames, the program, the error lines, 24 coefficient frames, the mute.
  const qsizetype FrameLines = std::count_if(Lines.begin(), Lines.end(), [](const QByteArray& Line) { return Line.startsWith('@'); });
  // Error lines begin with '@' and an offset just as frame lines do, so the two errors are part of
  // the sum of 30.
  EXPECT_EQ(FrameLines, 2 + 1 + 2 + 24 + 1) << Text.Out.toStdString();
  // Offsets are padded with zeros to six digits: 1210 would print as "@001210". A longer offset
  // would be kept whole.
  const QByteArray ErrorLine = "@" + QByteArray::number(static_cast<qint64>(Before.size())).rightJustified(6, '0') + " error:";
  const qsizetype ErrorAt = Text.Out.indexOf(ErrorLine);
  EXPECT_GT(ErrorAt, Text.Out.indexOf("program load of 5 words from 0x0000"));
  EXPECT_LT(ErrorAt, Text.Out.indexOf("coefficient 0 (channel 1 gain) := 16870186"));
  // The first "mute on" in the output must be the frame's own line, ahead of the summary of the
  // state.
  EXPECT_LT(Text.Out.indexOf("mute on"), Text.Out.indexOf("final state:"));
  EXPECT_TRUE(Text.Out.contains("errors: 2"));
}

// After the start-up: mute off for device 0x22, an index frame alone, two
// value frames and an index. The foreign frame is shown and changes nothing;
// the unpaired frames are applied as the processor applies them, warned of,
// and are no errors.
TEST_F(CaptureTest, ForeignAndUnpairedFramesAreShownIgnoredOrWarnedOfInTextAndJson) {
  // Lengths are given because the frames contain zero bytes; without one the string would end
  // after 1B. This frame would switch the mute off if it were applied, so the mute still being on
  // shows that it was not.
  const std::string Foreign = std::string("\x1B\x00\x22\x02\x00\x00\x1B\x01", 8);
  const std::string Index3 = std::string("\x1B\x00\xF1\x00\x20\x20\x03\x01\x00\x00\x1B\x01", 12);
  // The value is the four bytes before the closing 1B 01, lowest byte first: 07 00 00 00 is 7.
  const std::string Value7 = std::string("\x1B\x00\xF1\x00\x20\x00\x07\x00\x00\x00\x1B\x01", 12);
  const std::string Value9 = std::string("\x1B\x00\xF1\x00\x20\x00\x09\x00\x00\x00\x1B\x01", 12);
  // Counted from the foreign frame, the frames start at +0, +8, +20, +32 and +44: eight bytes for
  // the first, twelve for each of the others.
  const std::string Capture = Before + After + Foreign + Index3 + Value7 + Value9 + Index3;
  const QString Path = Save(Capture);
  const qint64 ForeignAt = static_cast<qint64>(Before.size() + After.size());

  const BoardRun Json = RunBoard({"--decode", Path, "--json"});
  EXPECT_EQ(Json.Exit, 0) << "warnings are no errors: " << Json.Out.toStdString();
  const QJsonObject State = ParseJson(Json.Out);
  EXPECT_EQ(State["muted"], QJsonValue(true)) << "the frame for device 0x22 was applied";
  // The second value frame replaces the 7 of the first before the last index frame stores it,
  // which leaves 9.
  EXPECT_EQ(State["coefficients"].toObject()["3"].toInteger(), 9);
  EXPECT_EQ(State["frames"].toObject()["ignored"].toInt(), 1);
  EXPECT_EQ(State["errorCount"].toInt(), 0);
  EXPECT_EQ(State["warningCount"].toInt(), 2);
  const QJsonArray Warnings = State["warnings"].toArray();
  ASSERT_EQ(Warnings.size(), 2);
  EXPECT_EQ(Warnings[0].toObject()["offset"].toInteger(), ForeignAt + 8);
  EXPECT_TRUE(Warnings[0].toObject()["message"].toString().startsWith("index frame with no value frame before it"));
  // 8 + 12 + 12 = 32, the start of the frame with the 9: the warning goes to the second value
  // frame, not to the one it replaces.
  EXPECT_EQ(Warnings[1].toObject()["offset"].toInteger(), ForeignAt + 8 + 12 + 12);
  EXPECT_TRUE(Warnings[1].toObject()["message"].toString().startsWith("two value frames in a row"));

  const BoardRun Text = RunBoard({"--decode", Path});
  EXPECT_EQ(Text.Exit, 0);
  const auto At = [](qint64 Offset) { return "@" + QByteArray::number(Offset).rightJustified(6, '0'); };
  EXPECT_TRUE(Text.Out.contains(At(ForeignAt) + " frame for device 0x22, not this processor: ignored" + kLineEnd))
      << Text.Out.toStdString();
  const qsizetype IndexLine = Text.Out.indexOf(At(ForeignAt + 8) + " coefficient 3");
  const qsizetype IndexWarning = Text.Out.indexOf(At(ForeignAt + 8) + " warning: index frame with no value frame");
  // Must hold for the next check to mean anything: indexOf gives -1 for text it does not find, and
  // any warning found would come after that.
  EXPECT_GE(IndexLine, 0);
  EXPECT_GT(IndexWarning, IndexLine) << "the warning comes after its frame";
  EXPECT_TRUE(Text.Out.contains("1 for another device (ignored)"));
  EXPECT_TRUE(Text.Out.contains("warnings: 2" + kLineEnd));
}

TEST_F(CaptureTest, ACaptureCutOffInAFrameIsAnError) {
  // Of the mute frame 1B 00 F1 02 00 01 1B 01 this leaves 1B 00 F1 02 00, so its end never comes.
  const std::string Cut = Before + After.substr(0, After.size() - 3);
  const BoardRun Run = RunBoard({"--decode", Save(Cut), "--json"});
  EXPECT_EQ(Run.Exit, 1);
  const QJsonArray Errors = ParseJson(Run.Out)["errors"].toArray();
  ASSERT_EQ(Errors.size(), 1);
  // The error is placed where the input ends, not where the unfinished frame began.
  EXPECT_EQ(Errors[0].toObject()["offset"].toInteger(), static_cast<qint64>(Cut.size()));
  EXPECT_TRUE(Errors[0].toObject()["message"].toString().contains("cut off"));
}

TEST_F(CaptureTest, StandardInputIsReadForADash) {
  const std::string Capture = Before + After;
  // The second argument is what the program reads as its standard input.
  const BoardRun Run = RunBoard({"--decode", "-", "--json"}, QByteArray(Capture.data(), static_cast<qsizetype>(Capture.size())));
  EXPECT_EQ(Run.Exit, 0) << Run.Failure << Run.Err.toStdString();
  ExpectStartUpState(ParseJson(Run.Out));
}

TEST_F(CaptureTest, StandardInputIsReadAsBytes) {
  // A coefficient whose bytes are 1A, 0D 0A, 1A: what a text-mode standard
  // input would end at or change.
  const std::string Value = std::string("\x1B\x00\xF1\x00\x20\x00\x1A\x0D\x0A\x1A\x1B\x01", 12);
  const std::string Index3 = std::string("\x1B\x00\xF1\x00\x20\x20\x03\x01\x00\x00\x1B\x01", 12);
  // The pair is sent twice so that frames follow the critical bytes: an input that ended at the
  // first 1A would give no whole frame.
  const std::string Capture = Value + Index3 + Value + Index3;
  const BoardRun Run =
      RunBoard({"--decode", "-", "--json"}, QByteArray(Capture.data(), static_cast<qsizetype>(Capture.size())));
  EXPECT_EQ(Run.Exit, 0) << Run.Failure << Run.Out.toStdString() << Run.Err.toStdString();
  const QJsonObject State = ParseJson(Run.Out);
  // The bytes 1A 0D 0A 1A, lowest first. A dropped 0D or an added one would change the value or
  // break the frame.
  EXPECT_EQ(State["coefficients"].toObject()["3"].toInteger(), 0x1A0A0D1A);
  EXPECT_EQ(State["frames"].toObject()["command"].toInt(), 4);
  EXPECT_EQ(State["errorCount"].toInt(), 0);
}

#ifndef _WIN32  // a POSIX shell makes the file name
TEST_F(CaptureTest, AFileNameInAMessageIsShownLegibly) {
  // printf turns the octal escapes into an ESC and the three UTF-8 bytes E2 80 AE, which are
  // U+202E, the right-to-left override. exec puts the program in the shell's place, so the exit
  // status is the program's own.
  const BoardRun Run = RunBoardInShell(R"sh(exec "$0" --decode "$(printf '/nonexistent/a\033[2J\342\200\256b')")sh");
  EXPECT_EQ(Run.Exit, 2);
  // Only the characters that would act on the terminal are written as escapes; the harmless "[2J"
  // after the ESC stays as it is.
  EXPECT_TRUE(Run.Err.startsWith("velquor_board: cannot read /nonexistent/a\\x1B[2J\\u202Eb: ")) << Run.Err.toStdString();
}
#endif

TEST_F(CaptureTest, AnUnreadableFileExitsTwoWithTheReason) {
  // Two ways to fail: a name that does not exist, and a folder, which exists but cannot be read as
  // a file.
  for (const QString& Path : {FDir.filePath("missing.bin"), FDir.path()}) {
    SCOPED_TRACE(Path.toStdString());
    const BoardRun Run = RunBoard({"--decode", Path, "--json"});
    EXPECT_EQ(Run.Exit, 2);
    // Nothing is printed even with --json, so a reader of the output never gets a partial object.
    EXPECT_TRUE(Run.Out.isEmpty()) << Run.Out.toStdString();
    EXPECT_TRUE(Run.Err.contains(Path.toUtf8())) << Run.Err.toStdString();
  }
}

TEST_F(CaptureTest, TheJsonCountsEveryErrorBeyondThoseItKeeps) {
  // 1B 7E is one error each: 1,500 of them, of which the first 1,000 are kept.
  std::string Bad;
  for (int i = 0; i < 1500; ++i) Bad += "\x1B\x7E";
  const BoardRun Run = RunBoard({"--decode", Save(Before + Bad + After), "--json"});
  EXPECT_EQ(Run.Exit, 1);
  const QJsonObject State = ParseJson(Run.Out);
  // The frames after the bad bytes are still decoded once the list of errors is full.
  ExpectStartUpState(State);
  EXPECT_EQ(State["errors"].toArray().size(), 1000);
  EXPECT_EQ(State["errorCount"].toInteger(), 1500);
}

#ifndef _WIN32  // a POSIX shell makes the file name and closes the input
TEST_F(CaptureTest, AFileNameThatIsNotUtf8IsOpenedByItsBytes) {
  const std::string Capture = Before + After;
  // The bytes FF and FE never occur in UTF-8, and a QString would not keep them. So the file is
  // made with fopen from raw bytes instead of with Save.
  const QByteArray Name = QFile::encodeName(FDir.path()) + "/capture\xFF\xFE.bin";
  FILE* File = std::fopen(Name.constData(), "wb");
  ASSERT_NE(File, nullptr);
  std::fwrite(Capture.data(), 1, Capture.size(), File);
  std::fclose(File);
  // \377\376 are the same two bytes in octal. The folder comes in as $1, and the shell adds the
  // name, so the bytes reach the program unchanged.
  const BoardRun Run = RunBoardInShell(R"sh(exec "$0" --decode "$(printf '%s/capture\377\376.bin' "$1")" --json)sh",
                                       {FDir.path()});
  EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
  ExpectStartUpState(ParseJson(Run.Out));
}
#endif

#ifndef _WIN32  // a POSIX shell makes the file name and closes the input
TEST(BoardCommandLine, AClosedStandardInputIsNamedSo) {
  // "<&-" starts the program with no standard input at all. That must be a read failure, not an
  // empty capture decoded with success.
  const BoardRun Run = RunBoardInShell(R"(exec "$0" --decode - <&-)");
  EXPECT_EQ(Run.Exit, 2);
  EXPECT_TRUE(Run.Err.contains("cannot read standard input:")) << Run.Err.toStdString();
}
#endif

TEST(BoardCommandLine, HelpListsTheModesTheOptionsAndTheExitStatuses) {
  const BoardRun Run = RunBoard({"--help"});
  EXPECT_EQ(Run.Exit, 0);
  for (const char* Text : {"--trace", "--decode", "--json", "--pace", "--tap", "--record", "--record-reply", "--force",
                           "--scene", "--version", "Exit status", "  5  --tap"})
    EXPECT_TRUE(Run.Out.contains(Text)) << Text;
}

TEST(BoardCommandLine, VersionIsTheProducts) {
  const BoardRun Run = RunBoard({"--version"});
  EXPECT_EQ(Run.Exit, 0);
  // The whole output is compared, so an extra line would fail. The built-in text uses "\n" and is
  // converted to the system's line end first.
  EXPECT_EQ(Run.Out, QByteArray("velquor_board " VELQUOR_VERSION) + kLineEnd +
                         QByteArray(VELQUOR_BUILT_WITHOUT).replace("\n", kLineEnd));
}

TEST(BoardCommandLine, AUsageErrorExitsTwoWithItsReasonAndStartsNothing) {
  // Reason is only a part of the expected message, so a case can give just the words that tell its
  // error from the others.
  const struct {
    QStringList Arguments;
    const char* Reason;
  } Cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"capture.bin"}, "unexpected argument capture.bin"},
#ifndef _WIN32  // arguments as UTF-8 bytes; Windows hands a program its code page's
      // What the user typed is shown, never obeyed by the terminal.
      {{QString::fromUtf8("--bo\u202Egus")}, "unknown option --bo\\u202Egus (see --help)"},
      {{QString::fromUtf8("a\u009B" "2J")}, "unexpected argument a\\xC2\\x9B2J (see --help)"},
#endif
      {{"--tap"}, "--tap needs DEVICE"},
      {{"--decode="}, "--decode needs FILE"},
      {{"--trace=yes"}, "--trace takes no value"},
      {{"--json"}, "--json needs --decode"},
      {{"--scene"}, "--scene needs --decode"},
      {{"--decode", "a.bin", "--scene", "--json"}, "--json and --scene each print the final state"},
      {{"--tap", "/dev/null", "--pace"}, "--pace makes no sense with --tap"},
      {{"--record-reply", "reply.bin"}, "--record-reply needs --tap"},
      {{"--force"}, "--force needs --record"},
      {{"--decode", "a.bin", "--record", "b.bin"}, "--decode reads a saved capture"},
      {{"--record", "a.bin", "--record", "b.bin"}, "--record given twice"},
      {{"--tap", "/dev/null", "--record", "a.bin", "--record-reply", "a.bin"}, "two different files"},
  };
  for (const auto& Case : Cases) {
    // Names the arguments in any failure below, since the cases share the same checks.
    SCOPED_TRACE(Case.Arguments.join(' ').toStdString());
    const BoardRun Run = RunBoard(Case.Arguments);
    EXPECT_EQ(Run.Exit, 2);
    EXPECT_TRUE(Run.Out.isEmpty()) << Run.Out.toStdString();
    EXPECT_TRUE(Run.Err.contains(Case.Reason)) << Run.Err.toStdString();
  }
}

}  // namespace
