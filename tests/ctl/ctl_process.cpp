/*
 * Starts the binary named by VELQUOR_CTL_BIN, directly or through a shell when its descriptors are
 * redirected. Both ways end in FinishCtl, so one time limit holds for them.
 */
#include "tests/ctl/ctl_process.h"

namespace velquor::test {

namespace {
constexpr int kRunTimeoutMs = 60000;
}  // namespace

bool StartCtl(QProcess& Ctl, const QStringList& Arguments) {
  Ctl.start(VELQUOR_CTL_BIN, Arguments);
  return Ctl.waitForStarted();
}

TCtlRun FinishCtl(QProcess& Ctl) { return FinishProgram(Ctl, kRunTimeoutMs); }

TCtlRun RunCtl(const QStringList& Arguments, const QByteArray& Input) {
  QProcess Ctl;
  if (!StartCtl(Ctl, Arguments)) return {};
  Ctl.write(Input);
  return FinishCtl(Ctl);
}

// exec puts velquor_ctl in the shell's place, so the process waited for is the program itself.
TCtlRun RunCtlRedirected(const QString& Redirections, const QStringList& Arguments) {
  QProcess Shell;
  // $0 is the program, "$@" its arguments: nothing of them is read as shell text.
  Shell.start("/bin/sh", QStringList{"-c", "exec \"$0\" \"$@\" " + Redirections, VELQUOR_CTL_BIN} + Arguments);
  if (!Shell.waitForStarted()) return NotStarted(Shell);
  return FinishCtl(Shell);
}

}  // namespace velquor::test
