/*
 * Loads and stores the web page's set-up through the settings object that OpenMixerSettings gives,
 * opened anew for each call. Both directions check the token's form, so a malformed one is neither
 * stored nor handed out. Writing with a token takes two passes: the first marks it as not kept and
 * narrows the file, the second stores the values.
 */
#include "remote/remote_settings.h"

#include <QFile>
#include <QSettings>

#include "mixer/mixer_settings.h"
#include "remote/remote_token.h"

namespace {

constexpr const char* kGroup = "remote";
constexpr const char* kServe = "serve";
constexpr const char* kListen = "listen";
constexpr const char* kKeepToken = "keepToken";
constexpr const char* kToken = "token";

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser;

}  // namespace

TRemoteSettings ReadRemoteSettings() {
  TRemoteSettings result;
  const std::unique_ptr<QSettings> kept = OpenMixerSettings();
  // Settings that cannot be opened or read give the defaults: not serving, no address, no token.
  if (!kept || kept->status() != QSettings::NoError) return result;
  QSettings& settings = *kept;
  settings.beginGroup(kGroup);
  result.Serve = settings.value(kServe, false).toBool();
  result.Listen = settings.value(kListen).toString();
  result.KeepToken = settings.value(kKeepToken, false).toBool();
  const std::string token = settings.value(kToken).toString().toStdString();
  // With a malformed token KeepToken still comes back true, beside an empty Token.
  if (result.KeepToken && IsRemoteToken(token)) result.Token = token;
  return result;
}

bool WriteRemoteSettings(const TRemoteSettings& Settings, QString& Error) {
  const std::unique_ptr<QSettings> kept = OpenMixerSettings();
  if (!kept) {
    Error = QObject::tr("The settings file %1 is not a regular file of settings, so nothing was kept.")
                .arg(MixerSettingsPath());
    return false;
  }
  QSettings& settings = *kept;
  const bool keepToken = Settings.KeepToken && IsRemoteToken(Settings.Token);
  const QString file = settings.fileName();
  if (keepToken) {
    // Narrowed before the token is written, so that it is never readable by others.
    settings.setValue(QStringLiteral("%1/%2").arg(kGroup, kKeepToken), false);
    // Puts the mark on disk before narrowing: if that then fails, ReadRemoteSettings ignores an
    // older token still in the file. Serve and Listen are not stored in that case.
    settings.sync();
    if (settings.status() != QSettings::NoError || !QFile::setPermissions(file, kOwnerOnly)) {
      Error = QObject::tr("The settings file %1 cannot be made private to you, so the token is not kept.").arg(file);
      return false;
    }
  }
  settings.beginGroup(kGroup);
  settings.setValue(kServe, Settings.Serve);
  settings.setValue(kListen, Settings.Listen);
  settings.setValue(kKeepToken, keepToken);
  if (keepToken) {
    settings.setValue(kToken, QString::fromStdString(Settings.Token));
  } else {
    // Without this an earlier token would stay in the file after the user stops keeping it.
    settings.remove(kToken);
  }
  settings.endGroup();
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    Error = QObject::tr("The settings file %1 cannot be written.").arg(file);
    return false;
  }
  return true;
}
