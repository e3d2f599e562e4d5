// velquor_ctl's standard input and output as a shell tool's: an input that
// cannot be read or never ends, and an output that cannot be written, are
// errors with a reason on standard error, never "all sent".
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "tests/ctl/ctl_process.h"

using velquor::test::RunCtlRedirected;
using velquor::test::TCtlRun;

namespace {

struct TStreamCase {
  const char* Name;
  QString Redirections;
  QStringList Arguments;
  int Exit;
  // The start of standard error; the system's reason follows in the
  // user's language.
  QByteArray ErrorStart;
};

const TStreamCase kStreamCases[] = {
    {"closed standard input", "<&-", {"--hex", "--script", "-"}, 2,
     "velquor_ctl: cannot read the script from standard input: "},
    {"a directory as standard input", "< /", {"--hex", "--script", "-"}, 2,
     "velquor_ctl: cannot read the script from standard input: "},
    {"standard input without end", "< /dev/zero", {"--hex", "--script", "-"}, 2,
     "velquor_ctl: the script on standard input is larger than 16 MB: not a script\n"},
    {"hex to a full disk", "> /dev/full", {"--hex", "mute", "on"}, 4,
     "velquor_ctl: cannot write to standard output: "},
    {"help to a full disk", "> /dev/full", {"--help"}, 4, "velquor_ctl: cannot write to standard output: "},
    {"version to a full disk", "> /dev/full", {"--version"}, 4,
     "velquor_ctl: cannot write to standard output: "},
    {"hex to a closed standard output", ">&-", {"--hex", "mute", "on"}, 4,
     "velquor_ctl: cannot write to standard output: "},
};

TEST(CtlStreams, AnInputThatCannotBeReadOrAnOutputThatCannotBeWrittenIsAnError) {
  for (const TStreamCase& Case : kStreamCases) {
    const TCtlRun Run = RunCtlRedirected(Case.Redirections, Case.Arguments);
    EXPECT_EQ(Run.Exit, Case.Exit) << Case.Name;
    EXPECT_TRUE(Run.Err.startsWith(Case.ErrorStart)) << Case.Name << ": " << Run.Err.left(300).toStdString();
    EXPECT_EQ(Run.Err.count('\n'), 1) << Case.Name;
  }
}

TEST(CtlStreams, AScriptOnStandardInputIsReadWhole) {
  const TCtlRun Run = RunCtlRedirected("< /dev/null", {"--hex", "--script", "-"});
  EXPECT_EQ(Run.Exit, 0);
  EXPECT_EQ(Run.Err, "");
  // Beyond the C library's buffer, so that every read of the descriptor counts.
  QByteArray Script;
  for (int Line = 0; Line < 20000; ++Line) Script += "mute on\n";
  const TCtlRun Long = velquor::test::RunCtl({"--hex", "--script", "-"}, Script);
  EXPECT_EQ(Long.Exit, 0) << Long.Err.toStdString();
  EXPECT_EQ(Long.Out.count('\n'), 20000);
}

}  // namespace
