// The web page as the mixer starts it: an address that will not do is told
// over the window with where it came from (the command line or the settings
// file), so that the user knows what to change.
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/mix_demo_osc.h"
#include "app/mix_demo_remote.h"
#include "mixer/mixer_settings.h"
#include "remote/remote_settings.h"
#include "tests/app/mixer_window.h"

using namespace velquor::test;

namespace {

TEST_F(MixerWindowTest, AnAddressThatWillNotDoIsToldWithWhereItCameFrom) {
  QTemporaryDir settingsDir;
  ASSERT_TRUE(settingsDir.isValid());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
  QString error;
  ASSERT_TRUE(WriteRemoteSettings(TRemoteSettings{true, "0.0.0.0", false, {}}, error)) << error.toStdString();
  StartMixer();

  TMixDemoCommandLine fromSettings;
  TMixDemoCommandLine fromCommandLine;
  fromCommandLine.Remote = true;
  fromCommandLine.RemoteListen = "::";
  const struct {
    const char* What;
    const TMixDemoCommandLine& CommandLine;
    QString Says;
  } cases[] = {
      {"the settings", fromSettings,
       QString("The web page is not served: the address '0.0.0.0' kept in %1").arg(MixerSettingsPath())},
      {"the command line", fromCommandLine, "The web page is not served: --remote-listen '::': "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TMixDemoOsc osc(*FWindow, c.CommandLine);
    TMixDemoRemote remote(*FWindow, c.CommandLine, osc);
    remote.TellWhyNot();
    const std::unique_ptr<QMessageBox> notice(FWindow->findChild<QMessageBox*>("msgRemote"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith(c.Says)) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains("every interface")) << notice->text().toStdString();
  }
}

}  // namespace
