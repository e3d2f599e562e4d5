// The whole mixer (whole_mixer_main.cpp) run by a test in a process of its
// own, on the offscreen platform, with COM1 the device the test names and a
// settings folder of its own (XDG_CONFIG_HOME), so that no test reads or
// changes the user's settings and parallel runs share nothing. The waits
// pump the test's own event loop.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace velquor::test {

class TWholeMixer {
public:
  explicit TWholeMixer(int WaitMs = 20000) : FWaitMs(WaitMs) {}
  ~TWholeMixer();

  // Starts the mixer with Arguments, COM1 being Device; true once it has
  // said "ready" (its window shows), false when it ended or did not say so.
  bool Start(const std::string& Device, const QStringList& Arguments);
  bool Ended() const { return FProcess.state() == QProcess::NotRunning; }
  // Sends Order and returns its answer ("done", ...; empty when none came).
  std::string Order(const std::string& Order);
  // Closes its input and waits for its end: its exit code, -1 when it did
  // not end normally.
  int Stop();
  // Its standard output's lines so far (those before "ready" included).
  const QStringList& Lines();
  QString Errors() { return QString::fromLocal8Bit(FProcess.readAllStandardError()); }
  // The settings folder the mixer reads and writes, kept for the next Start.
  QString SettingsFolder() const { return FSettings.path(); }

private:
  void Take();

  int FWaitMs;
  QTemporaryDir FSettings;
  QProcess FProcess;
  QByteArray FPartial;
  QStringList FLines;
};

}  // namespace velquor::test
