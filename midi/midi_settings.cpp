#include "midi/midi_settings.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/checked_file.h"

namespace {

constexpr const char* kOrganisation = "Velquor";
constexpr const char* kApplication = "Velquor Mixer Demo";
constexpr const char* kGroup = "midi";
constexpr const char* kApi = "api";
constexpr const char* kInput = "input";
constexpr const char* kOutput = "output";
constexpr const char* kMode = "mode";
constexpr const char* kLearnedGroup = "learned";

// A settings file larger than this is damaged; it is not read.
constexpr qint64 kSettingsSizeMax = 64 * 1024;

// The file of the settings, read and written by name: only a regular file
// of a sensible size is read, and only a regular file is replaced.
QString SettingsFile() { return platform::UserSettingsPath(kOrganisation, kApplication); }

std::string Text(const QSettings& Settings, const char* Key) {
  return Settings.value(Key).toString().toStdString();
}

}  // namespace

TMidiSetup ReadMidiSettings() {
  const QString file = SettingsFile();
  if (!platform::IsRegularOrMissing(file) || QFileInfo(file).size() > kSettingsSizeMax) return {};
  QSettings settings(file, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return {};
  settings.beginGroup(kGroup);
  TMidiSetup setup;
  const std::optional<TMidiApi> api = MidiApiOfName(Text(settings, kApi));
  const std::optional<TMidiMode> mode = MidiModeOfName(Text(settings, kMode));
  if (!api || !mode) return {};
  setup.Api = *api;
  setup.Mode = *mode;
  setup.Input = Text(settings, kInput);
  setup.Output = Text(settings, kOutput);
  settings.beginGroup(kLearnedGroup);
  for (int index = 0; index < kMixerControlCount; ++index) {
    const auto control = static_cast<TMixerControl>(index);
    setup.Learned[index] = ReadLearnedControlText(Text(settings, ControlKey(control).c_str()));
  }
  return setup;
}

bool WriteMidiSettings(const TMidiSetup& Setup) {
  const QString file = SettingsFile();
  if (!platform::IsRegularOrMissing(file)) return false;
  QSettings settings(file, QSettings::IniFormat);
  settings.remove(kGroup);
  settings.beginGroup(kGroup);
  settings.setValue(kApi, MidiApiName(Setup.Api));
  settings.setValue(kMode, MidiModeName(Setup.Mode));
  settings.setValue(kInput, QString::fromStdString(Setup.Input));
  settings.setValue(kOutput, QString::fromStdString(Setup.Output));
  settings.beginGroup(kLearnedGroup);
  for (int index = 0; index < kMixerControlCount; ++index) {
    if (!Setup.Learned[index]) continue;
    settings.setValue(ControlKey(static_cast<TMixerControl>(index)).c_str(),
                      QString::fromStdString(LearnedControlText(*Setup.Learned[index])));
  }
  settings.endGroup();
  settings.endGroup();
  settings.sync();
  return settings.status() == QSettings::NoError;
}
