// The OSC set-up as the user chose it: whether the mixer listens, on which
// UDP port, which hosts of the LAN besides this machine may send (by
// address: OSC has no authentication, so nothing else is accepted), and
// whether /reload may reload the processor's program. A plain value: the
// "Remote..." dialog hands one back, the settings keep it (QSettings, the
// organisation "Velquor", application "Velquor Mixer Demo", group "osc"),
// the command line makes one.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

constexpr std::uint16_t kOscDefaultPort = 8000;  // what control layouts send to unless told otherwise

struct TOscSetup {
  bool Enabled = false;
  std::uint16_t Port = kOscDefaultPort;  // 0: any free port (the tests)
  QStringList Allowed;                    // IPv4 or IPv6 addresses
  bool AllowReload = false;

  bool operator==(const TOscSetup&) const = default;
};

// Text as a host's address ("192.168.1.20", "fe80::1"); nullopt when it is
// not one (a name, a range, a port): the reason is in Error.
std::optional<QHostAddress> OscAllowedHost(const QString& Text, QString& Error);
// Every address of Setup.Allowed, or nullopt with Error naming the first
// that is not one.
std::optional<std::vector<QHostAddress>> OscAllowedHosts(const TOscSetup& Setup, QString& Error);

// The set-up kept, or the default (not listening) when none is kept or it is
// damaged; a damaged allowed address is left out. Needs a QCoreApplication
// for the settings' location.
TOscSetup ReadOscSettings();
// Keeps Setup; false when the settings could not be written.
bool WriteOscSettings(const TOscSetup& Setup);

// The set-up of the command line: --osc PORT (1..65535), each --osc-allow
// ADDRESS, --osc-reload. nullopt with Error (naming what is wrong) when the
// port or an address is not one.
std::optional<TOscSetup> OscSetupOfOptions(const QString& Port, const QStringList& Allowed, bool AllowReload,
                                           QString& Error);

// The address table as --help shows it.
extern const char* const kOscHelp;
