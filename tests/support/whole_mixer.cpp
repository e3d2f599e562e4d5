/*
 * Runs the program as a child process and talks to it in lines. Take moves its output into FLines,
 * which grows until the next Start, while Start and Order poll Lines for the line they need.
 */
#include "tests/support/whole_mixer.h"

#include <QProcessEnvironment>
#include <QTest>

#ifndef VELQUOR_WHOLE_MIXER
#error "VELQUOR_WHOLE_MIXER names the whole mixer's program"
#endif

namespace velquor::test {

TWholeMixer::~TWholeMixer() {
  if (!Ended()) Stop();
}

bool TWholeMixer::Start(const std::string& Device, const QStringList& Arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VELQUOR_SERIAL_PORTS", QString::fromStdString(Device));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_CONFIG_HOME", FSettings.path());
  FProcess.setProcessEnvironment(environment);
  FLines.clear();
  FPartial.clear();
  FProcess.start(VELQUOR_WHOLE_MIXER, Arguments);
  // The last check also refuses a child that said "ready" and then exited.
  return FSettings.isValid() && FProcess.waitForStarted(FWaitMs) &&
         QTest::qWaitFor([&] { return Lines().contains("ready") || Ended(); }, FWaitMs) && !Ended();
}

std::string TWholeMixer::Order(const std::string& Order) {
  static const QString kAnswer = QStringLiteral("answer ");
  // With 5 lines already stored the search begins at index 5, so an earlier answer is not taken
  // for this one.
  qsizetype next = Lines().size();
  FProcess.write(QByteArray::fromStdString(Order + "\n"));
  std::string answer;
  (void)QTest::qWaitFor(
      [&] {
        for (; next < Lines().size(); ++next) {
          if (!FLines[next].startsWith(kAnswer)) continue;
          answer = FLines[next].mid(kAnswer.size()).toStdString();
          return true;
        }
        return Ended();
      },
      FWaitMs);
  return answer;
}

int TWholeMixer::Stop() {
  FProcess.closeWriteChannel();
  if (!FProcess.waitForFinished(FWaitMs)) FProcess.kill();
  // Reaps a killed child, whose exit status then gives -1.
  FProcess.waitForFinished(FWaitMs);
  Take();
  return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

const QStringList& TWholeMixer::Lines() {
  Take();
  return FLines;
}

void TWholeMixer::Take() {
  FPartial += FProcess.readAllStandardOutput();
  // "done\nans" yields "done" and keeps "ans"; decoding whole lines keeps split UTF-8 characters
  // intact.
  for (qsizetype end; (end = FPartial.indexOf('\n')) >= 0;) {
    FLines.push_back(QString::fromUtf8(FPartial.left(end)));
    FPartial.remove(0, end + 1);
  }
}

}  // namespace velquor::test
