// Runs the real velquor_ctl binary for the tests, to its end, with the
// test's environment (so a ScopedPortTable reaches it), and what it printed.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include "tests/support/program_run.h"

namespace velquor::test {

using TCtlRun = ProgramRun;

// Runs velquor_ctl with Arguments and Input on its standard input.
TCtlRun RunCtl(const QStringList& Arguments, const QByteArray& Input = {});
// Starts velquor_ctl with Arguments and no input, for a test that acts while
// it runs; false if it did not start.
bool StartCtl(QProcess& Ctl, const QStringList& Arguments);
// Runs velquor_ctl with Arguments from the POSIX shell with its standard
// descriptors redirected as Redirections says ("<&-", "> /dev/full").
TCtlRun RunCtlRedirected(const QString& Redirections, const QStringList& Arguments);
// Waits for a started velquor_ctl to end (killed after a minute).
TCtlRun FinishCtl(QProcess& Ctl);

}  // namespace velquor::test
