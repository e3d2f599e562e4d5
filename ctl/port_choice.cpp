#include "ctl/port_choice.h"

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>

#include "ctl/ctl_values.h"
#include "ctl/word_text.h"
#include "platform/port_table.h"

namespace {

// The variable that is the whole port table when set, as the mixer reads it.
constexpr const char* kPortTableVariable = "VELQUOR_SERIAL_PORTS";
constexpr char kPortTableSeparator = ':';
constexpr std::string_view kPortPrefix = "COM";
constexpr long kPortNumberMin = 1;
constexpr long kPortNumberMax = 255;  // a port number is one byte

bool StartsWithPortPrefix(const std::string& Text) {
  if (Text.size() < kPortPrefix.size()) return false;
  // ASCII only: "com1" in any locale.
  return std::equal(kPortPrefix.begin(), kPortPrefix.end(), Text.begin(),
                    [](char Prefix, char Character) { return Character == Prefix || Character == Prefix - 'A' + 'a'; });
}

bool LooksLikePortNumber(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(), [](char Character) { return Character >= '0' && Character <= '9'; });
}

// The first port whose device is Path; 0 when none.
int PortOfDevice(const std::string& Path) {
  for (int Number = kPortNumberMin; Number <= kPortNumberMax; ++Number)
    if (platform::PortDevicePath(Number) == Path) return Number;
  return 0;
}

}  // namespace

bool ChoosePort(const std::string& Text, int& Number, std::string& Error) {
  const bool Prefixed = StartsWithPortPrefix(Text);
  if (Prefixed || LooksLikePortNumber(Text)) {
    long Value = 0;
    if (!ParseWholeNumber(Prefixed ? std::string_view(Text).substr(kPortPrefix.size()) : Text, kPortNumberMin,
                          kPortNumberMax, "port number", Value, Error)) {
      Error = "--port " + QuotedWord(Text) + ": " + Error;
      return false;
    }
    Number = static_cast<int>(Value);
    return true;
  }
  if (const int Listed = PortOfDevice(Text)) {
    Number = Listed;
    return true;
  }
  if (Text.find(kPortTableSeparator) != std::string::npos) {
    Error = "--port " + QuotedWord(Text) + ": a device path with ':' cannot be in the port table; use a link to it";
    return false;
  }
  const QByteArray Previous = qgetenv(kPortTableVariable);
  const bool HadPrevious = qEnvironmentVariableIsSet(kPortTableVariable);
  qputenv(kPortTableVariable, QByteArray::fromStdString(Text));
  if (platform::PortDevicePath(kPortNumberMin) != Text) {
    // This system names its ports itself.
    if (HadPrevious) qputenv(kPortTableVariable, Previous);
    else qunsetenv(kPortTableVariable);
    Error = "--port " + QuotedWord(Text) + " is not a port of this computer: give COMn or its number";
    return false;
  }
  Number = static_cast<int>(kPortNumberMin);
  return true;
}
