#include "osc/osc_setup.h"

#include <QSettings>

namespace {

constexpr const char* kOrganisation = "Velquor";
constexpr const char* kApplication = "Velquor Mixer Demo";
constexpr const char* kGroup = "osc";
constexpr const char* kEnabled = "enabled";
constexpr const char* kPort = "port";
constexpr const char* kAllowed = "allowed";
constexpr const char* kAllowReload = "allow_reload";
constexpr int kHighestPort = 65535;

}  // namespace

std::optional<QHostAddress> OscAllowedHost(const QString& Text, QString& Error) {
  Error.clear();
  QHostAddress host;
  // setAddress also takes "1.2" and "0x7f.1" (the C library's forms): only
  // the usual dotted and colon forms are an address here.
  const QString text = Text.trimmed();
  const bool usual = !text.isEmpty() && (text.contains(':') || text.count('.') == 3);
  if (!usual || !host.setAddress(text) || host.isNull() || host.isMulticast() || host == QHostAddress::Broadcast ||
      host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6) {
    Error = QStringLiteral("\"%1\" is not the address of a host (give an IPv4 or IPv6 address, such as 192.168.1.20)")
                .arg(Text);
    return std::nullopt;
  }
  return host;
}

std::optional<std::vector<QHostAddress>> OscAllowedHosts(const TOscSetup& Setup, QString& Error) {
  std::vector<QHostAddress> hosts;
  for (const QString& text : Setup.Allowed) {
    const std::optional<QHostAddress> host = OscAllowedHost(text, Error);
    if (!host) return std::nullopt;
    hosts.push_back(*host);
  }
  return hosts;
}

TOscSetup ReadOscSettings() {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
  TOscSetup setup;
  if (settings.status() != QSettings::NoError) return setup;
  settings.beginGroup(kGroup);
  bool portOk = false;
  const int port = settings.value(kPort, kOscDefaultPort).toInt(&portOk);
  if (!portOk || port < 0 || port > kHighestPort) return TOscSetup{};
  setup.Port = static_cast<std::uint16_t>(port);
  setup.Enabled = settings.value(kEnabled, false).toBool();
  setup.AllowReload = settings.value(kAllowReload, false).toBool();
  QString error;
  for (const QString& text : settings.value(kAllowed).toStringList())
    if (OscAllowedHost(text, error)) setup.Allowed.push_back(text.trimmed());
  return setup;
}

bool WriteOscSettings(const TOscSetup& Setup) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
  settings.remove(kGroup);
  settings.beginGroup(kGroup);
  settings.setValue(kEnabled, Setup.Enabled);
  settings.setValue(kPort, static_cast<int>(Setup.Port));
  settings.setValue(kAllowed, Setup.Allowed);
  settings.setValue(kAllowReload, Setup.AllowReload);
  settings.endGroup();
  settings.sync();
  return settings.status() == QSettings::NoError;
}
