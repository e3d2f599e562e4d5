// The MIDI set-up kept between runs, and the "MIDI" dialog where there are
// no ports: a missing or damaged settings file means no MIDI, never a crash;
// the dialog says that there are no ports and OK keeps MIDI off.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <QFileInfo>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "midi/midi_dialog.h"
#include "midi/midi_settings.h"
#ifndef _WIN32
#include "tests/support/full_disk.h"
#endif

namespace {

// Round-trips a MIDI set-up through an INI file, feeds hand-written files to the same reader, and
// then checks the dialog when there is no port to list. Before each test the fixture points
// QSettings' user-scope INI path at a temporary directory of its own, so a test starts with no
// file. That redirection has to come before the first read or write, because the path decides
// which file QSettings opens.
class MidiSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
  }
  void WriteFile(const QByteArray& Bytes) {
    // QSettings itself names the file; dropping the last part of the path leaves the folder, so
    // ".../Velquor/Velquor Mixer Demo.ini" gives ".../Velquor". The folder must be made first,
    // since QFile creates a file but not its directories.
    const QString folder = QSettings(QSettings::IniFormat, QSettings::UserScope, "Velquor", "Velquor Mixer Demo")
                               .fileName()
                               .section('/', 0, -2);
    QDir().mkpath(folder);
    QFile file(folder + "/Velquor Mixer Demo.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }
  QTemporaryDir FDir;
};

TMidiSetup Sample() {
  TMidiSetup setup;
  setup.Api = TMidiApi::Jack;
  setup.Input = "X-Touch";
  setup.Output = "X-Touch Out";
  setup.Mode = TMidiMode::Learned;
  setup.Learned[static_cast<int>(TMixerControl::Sum)] = TLearnedControl{TLearnedKind::ControlChange14, 2, 7};
  setup.Learned[static_cast<int>(TMixerControl::Mute)] = TLearnedControl{TLearnedKind::Note, 1, 60};
  return setup;
}

TEST_F(MidiSettingsTest, NoFileMeansNoMidi) { EXPECT_FALSE(ReadMidiSettings().Active()); }

TEST_F(MidiSettingsTest, SetupIsKeptAsChosen) {
  ASSERT_TRUE(WriteMidiSettings(Sample()));
  EXPECT_EQ(ReadMidiSettings(), Sample());
  // Written over the sample, so the two learned entries already in the file must disappear for the
  // comparison to hold.
  TMidiSetup off;
  ASSERT_TRUE(WriteMidiSettings(off));
  EXPECT_EQ(ReadMidiSettings(), off) << "a forgotten control is not kept";
}

TEST_F(MidiSettingsTest, LearnedControlsAreKeptWithoutTouchingTheSetUpKept) {
  TLearnedControls learned{};
  learned[static_cast<int>(TMixerControl::Ch3)] = TLearnedControl{TLearnedKind::PitchBend, 3, 0};
  // Without a set-up kept: the controls alone, read back with no ports.
  ASSERT_TRUE(WriteLearnedMidiControls(learned));
  EXPECT_FALSE(ReadMidiSettings().Active());
  EXPECT_EQ(ReadMidiSettings().Learned, learned);
  // With one: its API, ports and mode stay.
  ASSERT_TRUE(WriteMidiSettings(Sample()));
  ASSERT_TRUE(WriteLearnedMidiControls(learned));
  TMidiSetup expected = Sample();
  expected.Learned = learned;
  EXPECT_EQ(ReadMidiSettings(), expected);
}

TEST_F(MidiSettingsTest, DamagedFilesMeanNoMidiOrLeaveOutTheDamagedEntry) {
  const struct {
    // The first case passes its length because its first byte is zero, where a plain C string
    // would end.
    QByteArray Bytes;
    bool Active;
  } cases[] = {
      {QByteArray("\x00\xff\xfe[[[=\n\x01", 10), false},
      {"[midi]\napi=coreaudio\nmode=mackie\ninput=Box\n", false},
      {"[midi]\napi=jack\nmode=motors\ninput=Box\n", false},
      {"[midi]\napi=jack\nmode=mackie\ninput=Box\n", true},
      {"[midi]\napi=jack\nmode=learned\ninput=Box\nlearned\\sum=cc 99 1\nlearned\\ch1=cc 1 7\nlearned\\x=cc 1 8\n", true},
  };
  int run = 0;
  for (const auto& c : cases) {
    // A folder of its own for each file: QSettings keeps what it has read.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path() + "/" + QString::number(++run));
    WriteFile(c.Bytes);
    const TMidiSetup setup = ReadMidiSettings();
    EXPECT_EQ(setup.Active(), c.Active) << c.Bytes.toStdString();
    // Holds for every case: four files have no sum entry, and the last has one whose 99 gets it
    // left out while the set-up stays active.
    EXPECT_FALSE(setup.Learned[static_cast<int>(TMixerControl::Sum)].has_value());
  }
  // The path still points at the last case's folder, so this reads that file again: "cc 1 7" under
  // ch1 lands in slot 0.
  EXPECT_EQ(ReadMidiSettings().Learned[0], (TLearnedControl{TLearnedKind::ControlChange, 1, 7}));
}

// Settings a megabyte long (a port name of 1 MB): damaged, not read.
TEST_F(MidiSettingsTest, AnOversizedFileIsNotRead) {
  WriteFile("[midi]\napi=jack\nmode=mackie\ninput=" + QByteArray(1 << 20, 'x') + "\n");
  EXPECT_FALSE(ReadMidiSettings().Active());
}

#ifndef _WIN32
// A FIFO in the settings' place: not read and not replaced, and neither
// holds the mixer up (nothing ever writes to the FIFO).
TEST_F(MidiSettingsTest, AFifoInTheFilesPlaceIsNeitherReadNorReplaced) {
  const QString file =
      QSettings(QSettings::IniFormat, QSettings::UserScope, "Velquor", "Velquor Mixer Demo").fileName();
  QDir().mkpath(QFileInfo(file).path());
  ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  struct TOutcome {
    bool Active = true;
    bool Wrote = true;
  };
  auto Done = std::make_shared<std::promise<TOutcome>>();
  std::future<TOutcome> Outcome = Done->get_future();
  std::thread([Done] { Done->set_value({ReadMidiSettings().Active(), WriteMidiSettings(Sample())}); }).detach();
  ASSERT_EQ(Outcome.wait_for(std::chrono::seconds(3)), std::future_status::ready) << "the settings' FIFO held it up";
  const TOutcome Got = Outcome.get();
  EXPECT_FALSE(Got.Active);
  EXPECT_FALSE(Got.Wrote) << "the FIFO was taken for the settings";
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(file).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

// On a full disk the set-up is not taken as kept, and the one kept before
// stays as it was.
TEST_F(MidiSettingsTest, OnAFullDiskTheSetupKeptBeforeStays) {
  if (velquor::test::FullDiskFolder().empty()) return velquor::test::RunOnAFullDisk();
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(velquor::test::FullDiskFolder()));
  ASSERT_TRUE(WriteMidiSettings(Sample()));
  const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope, "Velquor", "Velquor Mixer Demo").fileName();
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  const QByteArray before = kept.readAll();
  kept.close();
  ASSERT_TRUE(velquor::test::FillTheDisk());
  TMidiSetup other = Sample();
  other.Input = std::string(2000, 'y');
  EXPECT_FALSE(WriteMidiSettings(other));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), before) << "the set-up kept before was changed";
}
#endif

TEST(MidiDialog, WithoutPortsItSaysSoAndOkKeepsMidiOff) {
#ifndef _WIN32
  // A JACK server that does not exist, whatever else runs on the machine.
  setenv("JACK_DEFAULT_SERVER", ("velquor-none-" + std::to_string(getpid())).c_str(), 1);
  TMidiSetup current;
  current.Api = TMidiApi::Jack;
#else
  TMidiSetup current;
  current.Api = TMidiApi::Windows;
#endif
  // The dialog is neither shown nor run; the checks read the widgets as the constructor leaves
  // them.
  TfrmMidi dialog(current, QString());
  EXPECT_EQ(dialog.windowTitle(), "MIDI");
  // Looked up by object name, so renaming the widget in the dialog makes this null.
  auto* input = dialog.findChild<QComboBox*>("cbInput");
  auto* output = dialog.findChild<QComboBox*>("cbOutput");
  ASSERT_NE(input, nullptr);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(input->count(), 1);
  EXPECT_EQ(input->itemText(0), "(none)");
  EXPECT_EQ(output->count(), 1);
  const QString said = dialog.findChild<QLabel*>("lbPorts")->text();
  EXPECT_TRUE(said.startsWith("No MIDI ports")) << said.toStdString();
  auto* mode = dialog.findChild<QComboBox*>("cbMode");
  EXPECT_EQ(mode->itemText(0), "Mackie Control");
  EXPECT_EQ(mode->itemText(1), "Learned controls");
  EXPECT_FALSE(dialog.GetSelection().Active());
}

}  // namespace
