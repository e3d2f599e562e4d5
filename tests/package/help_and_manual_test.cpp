// Each program's -h/--help and -v/--version, run as the user runs them: the
// short and long forms answer the same, and every option that --help lists
// has its entry in the program's manual page, and every entry there is
// listed by --help.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <set>
#include <string>

#include "tests/support/program_run.h"
#include "velquor_version.h"

using velquor::test::FinishProgram;
using velquor::test::ProgramRun;

namespace {

constexpr int kTimeoutMs = 30000;

struct TProgram {
  const char* Name;
  const char* Binary;
  const char* Manual;  // the manual page's source
};

const TProgram kPrograms[] = {
    {"velquor_mix_demo", VELQUOR_MIX_DEMO_BIN, VELQUOR_MANUAL_DIR "/velquor_mix_demo.1.in"},
    {"velquor_ctl", VELQUOR_CTL_BIN, VELQUOR_MANUAL_DIR "/velquor_ctl.1.in"},
    {"velquor_board", VELQUOR_BOARD_BIN, VELQUOR_MANUAL_DIR "/velquor_board.1.in"},
};

ProgramRun Answer(const char* Binary, const QString& Argument) {
  QProcess Program;
  Program.start(QString::fromUtf8(Binary), {Argument});
  return FinishProgram(Program, kTimeoutMs);
}

// "-h", "--record-reply": the options named in Text.
std::set<std::string> OptionsIn(const QString& Text) {
  static const QRegularExpression Option(QStringLiteral("(?<![\\w-])--?[A-Za-z][A-Za-z-]*"));
  std::set<std::string> Names;
  for (auto Match = Option.globalMatch(Text); Match.hasNext();) Names.insert(Match.next().captured().toStdString());
  return Names;
}

// The options of the help's option lines: a line that starts with two blanks
// and a dash, up to the gap before its description.
std::set<std::string> HelpOptions(const QString& Help) {
  std::set<std::string> Names;
  for (const QString& Line : Help.split('\n')) {
    if (!Line.startsWith(QStringLiteral("  -"))) continue;
    const std::set<std::string> More = OptionsIn(Line.trimmed().split(QStringLiteral("  ")).first());
    Names.insert(More.begin(), More.end());
  }
  return Names;
}

// The options of the manual page's OPTIONS section: the tag line after each .TP.
std::set<std::string> ManualOptions(const QString& Page) {
  std::set<std::string> Names;
  bool InOptions = false;
  bool Tag = false;
  for (QString Line : Page.split('\n')) {
    if (Line.startsWith(QStringLiteral(".SH"))) InOptions = Line.trimmed() == QStringLiteral(".SH OPTIONS");
    if (!InOptions) continue;
    if (Tag) {
      const std::set<std::string> More = OptionsIn(Line.replace(QStringLiteral("\\-"), QStringLiteral("-")));
      Names.insert(More.begin(), More.end());
    }
    Tag = Line.startsWith(QStringLiteral(".TP"));
  }
  return Names;
}

TEST(HelpAndManual, ShortAndLongFormsAnswerAlikeInEveryProgram) {
  for (const TProgram& Program : kPrograms) {
    SCOPED_TRACE(Program.Name);
    const ProgramRun Help = Answer(Program.Binary, "--help");
    EXPECT_EQ(Help.Exit, 0);
    EXPECT_EQ(Help.Err, "");
    EXPECT_TRUE(Help.Out.startsWith("Usage: ")) << Help.Out.left(80).toStdString();
    const ProgramRun ShortHelp = Answer(Program.Binary, "-h");
    EXPECT_EQ(ShortHelp.Exit, 0);
    EXPECT_EQ(ShortHelp.Out, Help.Out);
    // The version, then the line that names the features turned off (none in
    // a build with all of them).
    const QByteArray Version = QByteArray(Program.Name) + " " + VELQUOR_VERSION + "\n" + VELQUOR_BUILT_WITHOUT;
    for (const char* Option : {"--version", "-v"}) {
      const ProgramRun Reply = Answer(Program.Binary, Option);
      EXPECT_EQ(Reply.Exit, 0) << Option;
      EXPECT_EQ(Reply.Out, Version) << Option;
      EXPECT_EQ(Reply.Err, "") << Option;
    }
  }
}

TEST(HelpAndManual, TheHelpListsTheOptionsOfTheManualPage) {
  for (const TProgram& Program : kPrograms) {
    SCOPED_TRACE(Program.Name);
    const ProgramRun Help = Answer(Program.Binary, "--help");
    ASSERT_EQ(Help.Exit, 0);
    QFile Page(QString::fromUtf8(Program.Manual));
    ASSERT_TRUE(Page.open(QIODevice::ReadOnly)) << Program.Manual;
    const std::set<std::string> Listed = HelpOptions(QString::fromUtf8(Help.Out));
    EXPECT_TRUE(Listed.count("--help") && Listed.count("-v")) << "the help's option lines were not found";
    EXPECT_EQ(Listed, ManualOptions(QString::fromUtf8(Page.readAll())));
  }
}

}  // namespace
