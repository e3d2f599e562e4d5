// The web page in a real browser: Debian's Chromium, headless, through
// chromedriver (page_browser.py), on the mixer's real session and web
// surface, with COM1 a real pseudo-terminal whose bytes the virtual board's
// model decodes. Two pages: keys and a pointer drag move faders, the other
// page follows, and so do the board and (from the session) every surface; a
// move from MIDI's path and a scene arrive on both pages. The script asks,
// one line at a time, for what only this side can see, and screenshots of the
// page go to this test's output folder (remote_page_browser/ in the build).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include "board/board_model.h"
#include "mixer/gain_law.h"
#include "mixer/mixer_commands.h"
#include "remote/remote_surface.h"
#include "remote/remote_token.h"
#include "session/mixer_session.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

#ifndef VELQUOR_REMOTE_TEST_DIR
#error "VELQUOR_REMOTE_TEST_DIR names the folder of page_browser.py"
#endif

namespace velquor::test {
namespace {

class RemotePageBrowser : public ::testing::Test {
protected:
  void SetUp() override {
    if (!QFile::exists("/usr/bin/chromium") || !QFile::exists("/usr/bin/chromedriver")) {
      GTEST_SKIP() << "Chromium and chromedriver are not installed (script/setup test installs them)";
    }
    QString error;
    ASSERT_TRUE(FSession.Open(1, error)) << error.toStdString();
    FSession.RunStartup();
    QObject::connect(&FSession, &TMixerSession::ProgramReloaded, [this](TSurfaceId) { ++FReloads; });
    // The board reads the line as it comes, as a real one does.
    QObject::connect(&FDrain, &QTimer::timeout, [this] { FModel.Feed(FLine.ReadAllWritten()); });
    FDrain.start(5);
    TRemoteEndpoint endpoint;
    endpoint.Port = 0;
    ASSERT_TRUE(FSurface.Start(endpoint, NewRemoteToken(), error)) << error.toStdString();
  }

  // True once Holds, while the session, the server and the board go on.
  template <typename F>
  bool Within(int Ms, F Holds) {
    QElapsedTimer timer;
    timer.start();
    while (!Holds()) {
      if (timer.elapsed() > Ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  // The answer to one of the script's questions: "ok" or what is wrong.
  std::string Answer(const QStringList& Words) {
    const QString what = Words.value(0);
    if (what == "board") {
      const int output = Words.value(1).toInt();
      const int position = Words.value(2).toInt();
      const std::int32_t expected = CoefficientOfGainDb(mixer::GainDbOfPosition(position));
      const int coefficient = output;  // Ch. 1 .. Ch. 4 are coefficients 0 .. 3
      if (Within(3000, [&] { const auto& c = FModel.State().Coefficients; return c.count(coefficient) != 0 && c.at(coefficient) == expected; })) return "ok";
      const auto& c = FModel.State().Coefficients;
      return "the board holds " + std::to_string(c.count(coefficient) != 0 ? c.at(coefficient) : -1) + " for coefficient " +
             std::to_string(coefficient) + ", not " + std::to_string(expected);
    }
    if (what == "mute") {
      const bool muted = Words.value(1) == "1";
      if (Within(3000, [&] { return FModel.State().Muted == std::optional<bool>(muted) && FSession.State().Muted == muted; })) return "ok";
      return "the board's mute is not " + Words.value(1).toStdString();
    }
    if (what == "monitor") {
      const int source = Words.value(1).toInt();
      // The chosen source's coefficient (4 + source - 1) is one, the others off.
      if (Within(3000, [&] { const auto& c = FModel.State().Coefficients; return c.count(3 + source) != 0 && c.at(3 + source) == kCoefficientOne; })) return "ok";
      return "the board's monitor is not source " + Words.value(1).toStdString();
    }
    if (what == "program") {
      if (Within(3000, [&] { return FReloads == 1; })) return "ok";
      return "the program was reloaded " + std::to_string(FReloads) + " times, not once";
    }
    if (what == "midi") {
      FSession.OfferFader(FMidi, kMixerOutputs[Words.value(1).toUInt()], Words.value(2).toInt());
      return "ok";
    }
    if (what == "scene") {
      TMixerState saved = FSession.State();
      saved.Position(TMixerOutput::Sum) = 250;
      FSession.ApplyState(kSessionItself, saved);
      FSession.UseScene(Words.value(1), saved);
      return "ok";
    }
    if (what == "window") return "ok";  // the window's own test follows the session
    return "unknown question";
  }

  PseudoTerminal FLine;
  ScopedPortTable FTable{{FLine.DevicePath()}};
  TBoardModel FModel;
  QTimer FDrain;
  TMixerSession FSession;
  TSurfaceId FMidi = FSession.AddSurface();
  TRemoteSurface FSurface{FSession};
  int FReloads = 0;
};

TEST_F(RemotePageBrowser, TwoPagesTheBoardAndTheSessionFollowEachOther) {
  const QString output = QDir::current().absoluteFilePath("remote_page_browser");
  QProcess script;
  script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  script.start("/usr/bin/python3", {QStringLiteral(VELQUOR_REMOTE_TEST_DIR) + "/page_browser.py", FSurface.PageAddress(),
                                    output});
  ASSERT_TRUE(script.waitForStarted(10000));
  QByteArray pending;
  bool done = false;
  std::vector<std::string> failures;
  QElapsedTimer timer;
  timer.start();
  while (script.state() != QProcess::NotRunning && timer.elapsed() < 150000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pending += script.readAllStandardOutput();
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
      const QString line = QString::fromUtf8(pending.left(end));
      pending.remove(0, end + 1);
      if (line == "done") {
        done = true;
        continue;
      }
      const std::string answer = Answer(line.split(' '));
      if (answer != "ok") failures.push_back(line.toStdString() + ": " + answer);
      script.write(QByteArray::fromStdString(answer) + "\n");
    }
  }
  if (script.state() != QProcess::NotRunning) {
    script.kill();
    script.waitForFinished();
  }
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_TRUE(done) << "the browser's script did not finish (exit " << script.exitCode() << ")";
  EXPECT_EQ(script.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(output + "/page-desktop.png"));
}

}  // namespace
}  // namespace velquor::test
