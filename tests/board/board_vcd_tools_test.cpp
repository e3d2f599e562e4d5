// The board's waveforms in the tools hardware engineers use: sigrok reads
// the file (sigrok-cli -I vcd) and its own SPI decoder finds on SCLK, SDIN
// and CS0 / CS1 the same codec words as the board's decoder, its UART decoder
// the same bytes on TXD; GTKWave's vcd2fst converts it. Real programs: the
// board's binary, sigrok-cli and vcd2fst (script/setup installs them).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "tests/board/board_process.h"
#include "tests/board/link_on_pty.h"

using namespace velquor::test;

namespace {

constexpr int ToolTimeoutMs = 60000;

ProgramRun RunTool(const QString& Program, const QStringList& Arguments) {
  QProcess Tool;
  Tool.start(Program, Arguments);
  if (!Tool.waitForStarted(ToolTimeoutMs)) return NotStarted(Tool);
  return FinishProgram(Tool, ToolTimeoutMs);
}

// sigrok's samples at 10 MHz: a tenth of the file's nanoseconds.
const QString SigrokInput = "vcd:downsample=100";

// The words sigrok's SPI decoder finds with the chip select Select ("spi-1: 1E00").
QStringList SigrokWords(const QString& Vcd, const QString& Select) {
  const ProgramRun Run = RunTool("sigrok-cli", {"-i", Vcd, "-I", SigrokInput, "-P",
                                                "spi:clk=SCLK:mosi=SDIN:cs=" + Select + ":wordsize=16:cs_polarity=active-low",
                                                "-A", "spi=mosi-data"});
  EXPECT_EQ(Run.Exit, 0) << Run.Failure << Run.Err.toStdString();
  QStringList Words;
  for (const QString& Line : QString::fromUtf8(Run.Out).split('\n', Qt::SkipEmptyParts))
    Words << QString::number(Line.section(':', 1).trimmed().toUInt(nullptr, 16), 16).toUpper();
  return Words;
}

// The words the board's own decoder reports for Codec ("codec 0 R15=0x000").
QStringList BoardWords(const QByteArray& Trace, int Codec) {
  QStringList Words;
  const QRegularExpression Write(QString("codec %1 R(\\d+)=0x([0-9A-F]{3})").arg(Codec));
  for (auto Match = Write.globalMatch(QString::fromUtf8(Trace)); Match.hasNext();) {
    const QRegularExpressionMatch Found = Match.next();
    Words << QString::number(Found.captured(1).toUInt() << 9 | Found.captured(2).toUInt(nullptr, 16), 16).toUpper();
  }
  return Words;
}

TEST(BoardVcdToolsTest, SigrokAndGtkwaveReadTheWaveformsAndFindTheBoardsCodecWordsAndBytes) {
  LinkOnPty Link;
  ASSERT_TRUE(Link.Connected());
  SendStartUp(Link.Processor());
  // A stray byte between frames, and a cut codec frame: errors too.
  const std::string Capture = Link.Take() + "\x41\x1B\x88\x89";
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString CapturePath = Folder.filePath("startup.bin");
  const QString Vcd = Folder.filePath("startup.vcd");
  QFile File(CapturePath);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Capture.data(), static_cast<qint64>(Capture.size()));
  File.close();

  const BoardRun Decoded = RunBoard({"--decode", CapturePath, "--vcd", Vcd});
  ASSERT_EQ(Decoded.Exit, 1) << "a capture with errors: " << Decoded.Failure << Decoded.Err.toStdString();
  for (int Codec = 0; Codec < 2; ++Codec) {
    const QStringList Ours = BoardWords(Decoded.Out, Codec);
    ASSERT_EQ(Ours.size(), 11) << Codec;
    EXPECT_EQ(SigrokWords(Vcd, Codec == 0 ? "CS0" : "CS1"), Ours) << "codec " << Codec;
  }

  // The serial line: every byte of the capture, at 115200 baud.
  const ProgramRun Uart = RunTool("sigrok-cli", {"-i", Vcd, "-I", "vcd:downsample=10", "-P", "uart:rx=TXD:baudrate=115200",
                                                 "-A", "uart=rx-data"});
  ASSERT_EQ(Uart.Exit, 0) << Uart.Failure << Uart.Err.toStdString();
  QByteArray Bytes;
  for (const QString& Line : QString::fromUtf8(Uart.Out).split('\n', Qt::SkipEmptyParts))
    Bytes += static_cast<char>(Line.section(':', 1).trimmed().toUInt(nullptr, 16));
  EXPECT_TRUE(Bytes.toStdString() == Capture) << "sigrok's " << Bytes.size() << " bytes, the capture's " << Capture.size()
                                              << "; they differ from byte "
                                              << std::mismatch(Capture.begin(), Capture.end(), Bytes.begin(), Bytes.end()).first - Capture.begin();

  const ProgramRun Fst = RunTool("vcd2fst", {Vcd, Folder.filePath("startup.fst")});
  EXPECT_EQ(Fst.Exit, 0) << Fst.Failure << Fst.Out.toStdString() << Fst.Err.toStdString();
  EXPECT_GT(QFile(Folder.filePath("startup.fst")).size(), 0);
}

TEST(BoardVcdToolsTest, AWaveformFileThatCannotBeWrittenIsSaidAndNothingIsLeft) {
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString CapturePath = Folder.filePath("c.bin");
  QFile File(CapturePath);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8);
  File.close();
  const BoardRun Decoded = RunBoard({"--decode", CapturePath, "--vcd", Folder.filePath("no/such/folder/out.vcd")});
  EXPECT_EQ(Decoded.Exit, 2);
  EXPECT_TRUE(Decoded.Err.contains("cannot write the waveform")) << Decoded.Err.toStdString();
  EXPECT_TRUE(Decoded.Out.isEmpty()) << Decoded.Out.toStdString();
  // --vcd belongs to --decode.
  EXPECT_EQ(RunBoard({"--vcd", Folder.filePath("x.vcd")}).Exit, 2);
}

}  // namespace
