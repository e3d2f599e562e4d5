// Every set-up the mixer keeps (MIDI, the web page, OSC) lives in one
// settings file; a FIFO or a damaged giant in its place is neither read nor
// replaced by any of them, and none of them waits on it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "midi/midi_settings.h"
#include "osc/osc_setup.h"
#include "mixer/mixer_settings.h"
#include "remote/remote_settings.h"

namespace {

struct TKeptSetUp {
  const char* Name;
  std::function<bool()> ReadsSomething;  // true when the read found a set-up
  std::function<bool()> Write;
};

std::vector<TKeptSetUp> KeptSetUps() {
  return {
      {"MIDI", [] { return ReadMidiSettings().Active(); },
       [] {
         TMidiSetup setup;
         setup.Input = "Box";
         return WriteMidiSettings(setup);
       }},
      {"web page", [] { return ReadRemoteSettings().Serve; },
       [] {
         TRemoteSettings settings;
         settings.Serve = true;
         QString error;
         return WriteRemoteSettings(settings, error);
       }},
      {"OSC", [] { return ReadOscSettings().Enabled; },
       [] {
         TOscSetup setup;
         setup.Enabled = true;
         return WriteOscSettings(setup);
       }},
  };
}

class KeptSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
    FFile = MixerSettingsPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FFile).path()));
  }
  QTemporaryDir FDir;
  QString FFile;
};

TEST_F(KeptSettingsTest, EachSetUpIsKeptInARegularFile) {
  for (const TKeptSetUp& kept : KeptSetUps()) {
    ASSERT_TRUE(kept.Write()) << kept.Name;
    EXPECT_TRUE(kept.ReadsSomething()) << kept.Name;
  }
}

TEST_F(KeptSettingsTest, AFifoInTheFilesPlaceIsNeitherReadNorReplacedAndHoldsNothingUp) {
  ASSERT_EQ(mkfifo(QFile::encodeName(FFile).constData(), 0600), 0);
  for (const TKeptSetUp& kept : KeptSetUps()) {
    auto Done = std::make_shared<std::promise<std::pair<bool, bool>>>();
    std::future<std::pair<bool, bool>> Outcome = Done->get_future();
    // Nothing ever writes to the FIFO: a reader that opened it would wait for ever.
    std::thread([Done, kept] { Done->set_value({kept.ReadsSomething(), kept.Write()}); }).detach();
    ASSERT_EQ(Outcome.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << kept.Name << ": the settings' FIFO held it up";
    const auto [Read, Wrote] = Outcome.get();
    EXPECT_FALSE(Read) << kept.Name;
    EXPECT_FALSE(Wrote) << kept.Name << ": the FIFO was taken for the settings";
  }
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(FFile).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

TEST_F(KeptSettingsTest, AnOversizedFileIsNotRead) {
  QFile file(FFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[midi]\napi=jack\nmode=mackie\ninput=Box\n[remote]\nserve=true\n[osc]\nenabled=true\n[x]\ny=" +
             QByteArray(1 << 20, 'x') + "\n");
  file.close();
  for (const TKeptSetUp& kept : KeptSetUps()) EXPECT_FALSE(kept.ReadsSomething()) << kept.Name;
}

}  // namespace
