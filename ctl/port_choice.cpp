/*
 * Tries three readings of the port text in turn: a port number, a device listed in the port table,
 * and another device path. A listed device is turned back into its number, so Port gets either a
 * number or a device, never both. Port is assigned only when a reading succeeds.
 */
#include "ctl/port_choice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ctl/ctl_values.h"
#include "ctl/word_text.h"
#include "platform/port_table.h"

namespace {

constexpr std::string_view kPortPrefix = "COM";
constexpr long kPortNumberMin = 1;
constexpr long kPortNumberMax = 255;  // a port number is one byte

bool StartsWithPortPrefix(const std::string& Text) {
  // The length is tested first, since std::equal reads three characters of Text. kPortPrefix must
  // stay in capitals for the lower-case match: 'C' - 'A' + 'a' gives 'c'.
  if (Text.size() < kPortPrefix.size()) return false;
  // ASCII only: "com1" in any locale.
  return std::equal(kPortPrefix.begin(), kPortPrefix.end(), Text.begin(),
                    [](char Prefix, char Character) { return Character == Prefix || Character == Prefix - 'A' + 'a'; });
}

// True for an empty text as well, which ParseWholeNumber then refuses.
bool LooksLikePortNumber(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(), [](char Character) { return Character >= '0' && Character <= '9'; });
}

// The first port whose device is Path; 0 when none.
int PortOfDevice(const std::string& Path) {
  for (int Number = kPortNumberMin; Number <= kPortNumberMax; ++Number)
    if (platform::PortDevicePath(Number) == Path) return Number;
  return 0;
}

// Path made absolute against the working folder; Path itself when that fails.
std::string AbsolutePath(const std::string& Path) {
  std::error_code Failure;
  const std::filesystem::path Absolute = std::filesystem::absolute(Path, Failure);
  return Failure ? Path : Absolute.string();
}

}  // namespace

bool ChoosePort(const std::string& Text, TPortChoice& Port, std::string& Error) {
  const bool Prefixed = StartsWithPortPrefix(Text);
  if (Prefixed || LooksLikePortNumber(Text)) {
    long Value = 0;
    if (!ParseWholeNumber(Prefixed ? std::string_view(Text).substr(kPortPrefix.size()) : Text, kPortNumberMin,
                          kPortNumberMax, "port number", Value, Error)) {
      Error = "--port " + QuotedWord(Text) + ": " + Error;
      return false;
    }
    Port = TPortChoice{static_cast<int>(Value), {}};
    return true;
  }
  // The text is compared as typed, before it is made absolute; 0 means no match, as the numbers
  // tried start at 1.
  if (const int Listed = PortOfDevice(Text)) {
    Port = TPortChoice{Listed, {}};
    return true;
  }
  const std::string Device = AbsolutePath(Text);
  if (!platform::IsDevicePath(Device)) {
    // This system names its ports itself.
    Error = "--port " + QuotedWord(Text) + " is not a port of this computer: give COMn or its number";
    return false;
  }
  Port = TPortChoice{0, Device};
  return true;
}
