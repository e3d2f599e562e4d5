// The MIDI ports module is loaded only when MIDI is asked for: the mixer's
// program does not need RtMidi, JACK or the ALSA library, the module does; a
// module that is missing or damaged means "MIDI is not available", said in
// words, never a crash.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

#include "midi/midi_module_loader.h"
#include "midi/midi_port.h"
#include "tests/support/program_run.h"

namespace {

constexpr int kRunTimeoutMs = 60000;

#ifdef _WIN32
constexpr const char* kModuleFile = "velquor_midi_ports.dll";
#else
constexpr const char* kModuleFile = "velquor_midi_ports.so";
#endif

TEST(MidiModule, AFolderWithoutTheModuleMeansNoMidiWithTheReason) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  const TMidiModuleLoad load = LoadMidiModule({empty.path(), QString()});
  EXPECT_EQ(load.Module, nullptr);
  EXPECT_NE(load.Error.find("MIDI is not available"), std::string::npos) << load.Error;
  EXPECT_NE(load.Error.find(kModuleFile), std::string::npos) << load.Error;
}

TEST(MidiModule, ADamagedModuleIsRefusedNotRun) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile damaged(QDir(folder.path()).filePath(kModuleFile));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("\x7f" "ELF but nothing of a library after it");
  damaged.close();
  const TMidiModuleLoad load = LoadMidiModule({folder.path()});
  EXPECT_EQ(load.Module, nullptr);
  EXPECT_NE(load.Error.find("could not be loaded"), std::string::npos) << load.Error;
}

#if VELQUOR_HAVE_RTMIDI
// The copy beside the tests is the build's module: it loads, is of this
// build, and has the system's APIs.
TEST(MidiModule, TheBuildsModuleLoadsFromTheFirstFolderThatHoldsIt) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  const TMidiModuleLoad load = LoadMidiModule({empty.path(), QFileInfo(VELQUOR_MIDI_MODULE).absolutePath()});
  ASSERT_NE(load.Module, nullptr) << load.Error;
  EXPECT_EQ(load.Module->Version, kMidiModuleVersion);
#ifdef _WIN32
  EXPECT_TRUE(load.Module->Compiled(TMidiApi::Windows));
#else
  EXPECT_TRUE(load.Module->Compiled(TMidiApi::Alsa));
  EXPECT_TRUE(load.Module->Compiled(TMidiApi::Jack));
#endif
  EXPECT_FALSE(MidiApis().empty()) << MidiUnavailableReason();
  EXPECT_EQ(MidiUnavailableReason(), "");
}
#endif

#ifndef _WIN32
// What the dynamic loader would load for File, as ldd lists it.
std::string Needed(const QString& File) {
  QProcess ldd;
  ldd.start("ldd", {File});
  const velquor::test::ProgramRun run = velquor::test::FinishProgram(ldd, kRunTimeoutMs);
  EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
  return run.Out.toStdString();
}

TEST(MidiModule, TheMixerNeedsNoMidiLibrariesAndTheModuleDoes) {
  const std::string mixer = Needed(VELQUOR_MIX_DEMO);
  for (const char* library : {"librtmidi", "libjack", "libasound"})
    EXPECT_EQ(mixer.find(library), std::string::npos) << library << " in\n" << mixer;
#if VELQUOR_HAVE_RTMIDI
  const std::string module = Needed(VELQUOR_MIDI_MODULE);
  EXPECT_NE(module.find("librtmidi"), std::string::npos) << module;
#endif
}

#if VELQUOR_HAVE_RTMIDI
// A JACK server that does not run, and an ALSA sequencer that is missing, are
// said in words, not in RtMidi's.
TEST(MidiModule, MidiSystemsThatCannotBeReachedAreSaidInPlainWords) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("JACK_DEFAULT_SERVER", QStringLiteral("velquor-none-%1").arg(QCoreApplication::applicationPid()));
  environment.insert("JACK_NO_START_SERVER", "1");
  program.setProcessEnvironment(environment);
  program.start(VELQUOR_MIX_DEMO, {"--midi-list"});
  const velquor::test::ProgramRun run = velquor::test::FinishProgram(program, kRunTimeoutMs);
  EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
  const std::string said = run.Out.toStdString();
  EXPECT_NE(said.find("jack:\n  not available: no JACK server is running"), std::string::npos) << said;
  if (!QFile::exists("/dev/snd/seq")) {
    EXPECT_NE(said.find("alsa:\n  not available: the ALSA sequencer is not available on this system"),
              std::string::npos)
        << said;
  }
  EXPECT_EQ(said.find("::initialize"), std::string::npos) << said;
}
#endif

// The real mixer copied where no module is: asked for MIDI it says that MIDI
// is not available and why, and ends as it should.
TEST(MidiModule, TheMixerWithoutItsModuleSaysMidiIsNotAvailable) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString mixer = QDir(folder.path()).filePath("velquor_mix_demo");
  ASSERT_TRUE(QFile::copy(VELQUOR_MIX_DEMO, mixer));
  struct TCase {
    QStringList Arguments;
    int Exit;
    bool OnOut;
  };
  const TCase cases[] = {{{"--midi-list"}, 0, true}, {{"--midi-api", "jack", "--midi-in", "A"}, 2, false}};
  for (const TCase& c : cases) {
    QProcess program;
    program.start(mixer, c.Arguments);
    const velquor::test::ProgramRun run = velquor::test::FinishProgram(program, kRunTimeoutMs);
    EXPECT_EQ(run.Exit, c.Exit) << c.Arguments.join(' ').toStdString() << "\n" << run.Err.toStdString();
    const std::string said = (c.OnOut ? run.Out : run.Err).toStdString();
    EXPECT_NE(said.find("MIDI is not available: its module velquor_midi_ports.so is not installed"),
              std::string::npos)
        << said;
  }
}
#endif

}  // namespace
