/*
 * Checks the hosts that may send OSC, keeps the set-up in the settings and makes one from
 * command-line options. One address check, OscAllowedHost, serves all of these, so an address
 * refused in one place is refused in the others. They differ in what follows: OscAllowedHosts and
 * OscSetupOfOptions fail with a reason, while ReadOscSettings leaves the address out and goes on.
 */
#include "osc/osc_setup.h"

#include <QSettings>

#include "mixer/mixer_settings.h"

namespace {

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

// All or nothing: the first bad text ends the walk with its reason left in Error. An empty list
// gives an empty vector, not nullopt, and TOscSurface::Start takes that to mean this machine only.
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
  TOscSetup setup;
  const std::unique_ptr<QSettings> kept = OpenMixerSettings();
  if (!kept || kept->status() != QSettings::NoError) return setup;
  QSettings& settings = *kept;
  settings.beginGroup(kGroup);
  bool portOk = false;
  const int port = settings.value(kPort, kOscDefaultPort).toInt(&portOk);
  // The range is checked before the cast, which would otherwise wrap: 65537 would become port 1. A
  // bad port gives up the whole set-up for the default, which does not listen. Zero passes here,
  // unlike in OscSetupOfOptions.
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
  const std::unique_ptr<QSettings> kept = OpenMixerSettings();
  if (!kept) return false;
  QSettings& settings = *kept;
  // Removing the group takes every key under it, so nothing of an earlier set-up stays beside the
  // values written below. It must come before beginGroup, after which the name would be looked up
  // inside the group.
  settings.remove(kGroup);
  settings.beginGroup(kGroup);
  settings.setValue(kEnabled, Setup.Enabled);
  settings.setValue(kPort, static_cast<int>(Setup.Port));
  settings.setValue(kAllowed, Setup.Allowed);
  settings.setValue(kAllowReload, Setup.AllowReload);
  settings.endGroup();
  // setValue reports no failure itself; sync writes the file now, so that the status below tells
  // how that went.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

std::optional<TOscSetup> OscSetupOfOptions(const QString& Port, const QStringList& Allowed, bool AllowReload,
                                           QString& Error) {
  Error.clear();
  bool isNumber = false;
  const int port = Port.toInt(&isNumber);
  if (!isNumber || port < 1 || port > kHighestPort) {
    Error = QStringLiteral("--osc '%1': give a UDP port from 1 to 65535.").arg(Port);
    return std::nullopt;
  }
  TOscSetup setup;
  setup.Enabled = true;
  setup.Port = static_cast<std::uint16_t>(port);
  for (const QString& text : Allowed) {
    if (!OscAllowedHost(text, Error)) {
      Error = QStringLiteral("--osc-allow: %1.").arg(Error);
      return std::nullopt;
    }
    setup.Allowed.push_back(text.trimmed());
  }
  setup.AllowReload = AllowReload;
  return setup;
}

const char* const kOscHelp =
    "\n"
    "OSC:\n"
    "  --osc PORT receives Open Sound Control on UDP from this machine only; each --osc-allow ADDRESS\n"
    "  lets one more host in (OSC has no authentication: nothing else is ever accepted). A message\n"
    "  without arguments is a query, answered to its sender; feedback uses the same addresses.\n"
    "    /ch/{1..4}/fader, /sum/fader, /mon/fader  f 0..1 (i accepted)  1 is +12 dB, 0 is -60 dB\n"
    "    /ch/{1..4}/db, /sum/db, /mon/db           f dB                 the nearest position\n"
    "    /mute                                     i, f or T/F          1 = muted\n"
    "    /monitor/source                           i 0..5               0 none, 1-4 a channel, 5 the mix\n"
    "    /monitor/{1,2,3,4,mix}                    1 = press            as button layouts send it\n"
    "    /subscribe, /unsubscribe                  [i reply port]       every change for 10 s, renewed\n"
    "                                                                   by sending it again (16 at most)\n"
    "    /reload                                   none                 the program again; only with\n"
    "                                                                   --osc-reload\n"
    "  Patterns (? * [] {}) reach the value addresses; bundles are taken as arriving now.\n";
