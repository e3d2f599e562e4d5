/*
 * Turns a TMidiSetup into settings entries and back. Both writers and the reader open the mixer's
 * settings afresh, enter one group and keep the taught controls in a nested group below it. The
 * reader takes the taught controls before it judges the API and the mode, so that they survive
 * when those are unusable. The writers remove the old group first, since entries that are not set
 * are simply not written.
 */
#include "midi/midi_settings.h"

#include <QSettings>
#include <QStringList>

#include "mixer/mixer_settings.h"

namespace {

constexpr const char* kGroup = "midi";
constexpr const char* kApi = "api";
constexpr const char* kInput = "input";
constexpr const char* kMoreInputs = "more-inputs";
constexpr const char* kOutput = "output";
constexpr const char* kMode = "mode";
constexpr const char* kLearnedGroup = "learned";



std::string Text(const QSettings& Settings, const char* Key) {
  return Settings.value(Key).toString().toStdString();
}

// The learned controls of the group that Settings is in.
TLearnedControls ReadLearned(QSettings& Settings) {
  // The array index is the TMixerControl value, and ControlKey gives the entry's name. A missing
  // entry reaches ReadLearnedControlText as an empty text.
  TLearnedControls learned;
  Settings.beginGroup(kLearnedGroup);
  for (int index = 0; index < kMixerControlCount; ++index) {
    const auto control = static_cast<TMixerControl>(index);
    learned[index] = ReadLearnedControlText(Text(Settings, ControlKey(control).c_str()));
  }
  Settings.endGroup();
  return learned;
}

// The learned group of the group that Settings is in, replaced by Learned.
void WriteLearned(QSettings& Settings, const TLearnedControls& Learned) {
  // Without this removal a control that the user has since forgotten would keep its old entry and
  // come back at the next start.
  Settings.remove(kLearnedGroup);
  Settings.beginGroup(kLearnedGroup);
  for (int index = 0; index < kMixerControlCount; ++index) {
    if (!Learned[index]) continue;
    Settings.setValue(ControlKey(static_cast<TMixerControl>(index)).c_str(),
                      QString::fromStdString(LearnedControlText(*Learned[index])));
  }
  Settings.endGroup();
}

bool Written(QSettings& Settings) {
  // setValue reports nothing itself; sync writes out what is pending, and only then does status
  // tell whether that worked.
  Settings.sync();
  return Settings.status() == QSettings::NoError;
}

}  // namespace

TMidiSetup ReadMidiSettings() {
  const std::unique_ptr<QSettings> kept = OpenMixerSettings();
  if (!kept || kept->status() != QSettings::NoError) return {};
  QSettings& settings = *kept;
  settings.beginGroup(kGroup);
  TMidiSetup setup;
  setup.Learned = ReadLearned(settings);
  const std::optional<TMidiApi> api = MidiApiOfName(Text(settings, kApi));
  const std::optional<TMidiMode> mode = MidiModeOfName(Text(settings, kMode));
  // Returning here leaves Input and Output empty, so the set-up is inactive, yet it still carries
  // the learned controls.
  if (!api || !mode) return setup;
  setup.Api = *api;
  setup.Mode = *mode;
  setup.Input = Text(settings, kInput);
  setup.Output = Text(settings, kOutput);
  for (const QString& name : settings.value(kMoreInputs).toStringList())
    if (!name.isEmpty()) setup.MoreInputs.push_back(name.toStdString());
  return setup;
}

bool WriteMidiSettings(const TMidiSetup& Setup) {
  const std::unique_ptr<QSettings> kept = OpenMixerSettings();
  if (!kept) return false;
  QSettings& settings = *kept;
  // Clears the nested learned group too, and a list of more inputs that this set-up no longer has
  // and does not write below.
  settings.remove(kGroup);
  settings.beginGroup(kGroup);
  settings.setValue(kApi, MidiApiName(Setup.Api));
  settings.setValue(kMode, MidiModeName(Setup.Mode));
  settings.setValue(kInput, QString::fromStdString(Setup.Input));
  settings.setValue(kOutput, QString::fromStdString(Setup.Output));
  if (!Setup.MoreInputs.empty()) {
    QStringList more;
    for (const std::string& name : Setup.MoreInputs) more << QString::fromStdString(name);
    settings.setValue(kMoreInputs, more);
  }
  WriteLearned(settings, Setup.Learned);
  settings.endGroup();
  return Written(settings);
}

bool WriteLearnedMidiControls(const TLearnedControls& Learned) {
  const std::unique_ptr<QSettings> kept = OpenMixerSettings();
  if (!kept) return false;
  QSettings& settings = *kept;
  settings.beginGroup(kGroup);
  WriteLearned(settings, Learned);
  settings.endGroup();
  return Written(settings);
}
