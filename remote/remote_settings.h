// The web page's set-up kept between runs (QSettings, organisation
// "Velquor", application "Velquor Mixer Demo", group "remote"): whether the
// mixer serves its page, where (empty: this computer only), and, only when
// the user asks for it, the token, so that a phone's bookmark keeps working.
// While a token is kept the settings file is made readable and writable by
// its owner alone. Reading is forgiving: a bad token is left out (a fresh one
// is made), never an error. The address is kept as typed: one that cannot be
// listened on is refused with its reason when the mixer serves, and the page
// is not served. Needs a QCoreApplication for the settings' location.
#pragma once

#include <QString>
#include <string>

struct TRemoteSettings {
  bool Serve = false;
  QString Listen;  // as the user typed it ("192.168.1.20:9000"); empty for loopback
  bool KeepToken = false;
  std::string Token;  // kept only with KeepToken

  bool operator==(const TRemoteSettings&) const = default;
};

TRemoteSettings ReadRemoteSettings();
// Keeps Settings (the token only with KeepToken); false, with Error the
// reason naming the file, when it could not be written or its permissions
// could not be narrowed (the token is then not kept).
bool WriteRemoteSettings(const TRemoteSettings& Settings, QString& Error);
