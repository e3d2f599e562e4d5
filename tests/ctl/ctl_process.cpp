#include "tests/ctl/ctl_process.h"

namespace velquor::test {

namespace {
constexpr int kRunTimeoutMs = 60000;
}  // namespace

bool StartCtl(QProcess& Ctl, const QStringList& Arguments) {
  Ctl.start(VELQUOR_CTL_BIN, Arguments);
  return Ctl.waitForStarted();
}

TCtlRun FinishCtl(QProcess& Ctl) {
  Ctl.closeWriteChannel();
  TCtlRun Run;
  if (!Ctl.waitForFinished(kRunTimeoutMs)) {
    Ctl.kill();
    Ctl.waitForFinished();
    return Run;
  }
  Run.Exit = Ctl.exitStatus() == QProcess::NormalExit ? Ctl.exitCode() : -1;
  Run.Out = Ctl.readAllStandardOutput();
  Run.Err = Ctl.readAllStandardError();
  return Run;
}

TCtlRun RunCtl(const QStringList& Arguments, const QByteArray& Input) {
  QProcess Ctl;
  if (!StartCtl(Ctl, Arguments)) return {};
  Ctl.write(Input);
  return FinishCtl(Ctl);
}

}  // namespace velquor::test
