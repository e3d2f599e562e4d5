/*
 * Passes the same organisation and application pair to both platform calls, so opening the file
 * and naming it in messages start from the same two names.
 */
#include "mixer/mixer_settings.h"

#include "platform/checked_file.h"

namespace {

constexpr const char* kOrganisation = "Velquor";
constexpr const char* kApplication = "Velquor Mixer Demo";

}  // namespace

std::unique_ptr<QSettings> OpenMixerSettings() { return platform::OpenUserSettings(kOrganisation, kApplication); }

QString MixerSettingsPath() { return platform::UserSettingsPath(kOrganisation, kApplication); }
