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

}  // namespace velquor::test
