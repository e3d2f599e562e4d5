// libFuzzer target for the port table and its messages: the input (up to
// its first zero byte) is VELQUOR_SERIAL_PORTS, and every port number it
// gives must stand for its entry, with every message about it one legible
// line of a bounded length; the whole input as a device path gets the same
// checks, and its legible form keeps to the limit and leaves a text that is
// legible already as it is. Built by script/fuzz with clang over the
// platform sources.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fuzz_require.h"
#include "platform/device_name.h"
#include "platform/port_errors.h"
#include "platform/port_table.h"
#include "tests/support/legible_check.h"

namespace {

// A message names at most two device paths of kLegiblePathCharacters.
constexpr std::size_t kMessageBytesMax = 4096;
constexpr int kPortsChecked = 40;
const unsigned long kReasons[] = {EACCES, EBUSY, ENOENT, EIO, platform::kErrorNotASerialPort,
                                  platform::kErrorOwnTerminal, platform::kErrorNoProgress};

void RequireMessage(const std::string& Message) {
  VELQUOR_FUZZ_REQUIRE(!Message.empty() && Message.size() <= kMessageBytesMax && velquor::test::IsLegibleLine(Message));
}

std::size_t CodePoints(std::string_view Text) {
  std::size_t Count = 0;
  for (char Byte : Text) Count += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  return Count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Input(reinterpret_cast<const char*>(Data), Size);

  const std::string Shown = platform::LegibleText(Input);
  VELQUOR_FUZZ_REQUIRE(velquor::test::IsLegibleLine(Shown));
  // Each character shown takes at most four escapes of four bytes.
  VELQUOR_FUZZ_REQUIRE(Shown.size() <= platform::kLegiblePathCharacters * 16);
  if (velquor::test::IsLegibleLine(Input) && Input.find('\\') == std::string::npos &&
      CodePoints(Input) <= platform::kLegiblePathCharacters)
    VELQUOR_FUZZ_REQUIRE(Shown == Input);

  const std::string Table = Input.substr(0, Input.find('\0'));
  setenv("VELQUOR_SERIAL_PORTS", Table.c_str(), 1);
  std::vector<std::string> Entries;
  for (std::size_t Begin = 0;;) {
    const std::size_t End = Table.find(':', Begin);
    Entries.push_back(Table.substr(Begin, End - Begin));
    if (End == std::string::npos) break;
    Begin = End + 1;
  }
  for (int Number = 1; Number <= kPortsChecked && Number <= static_cast<int>(Entries.size()) + 1; ++Number) {
    const std::string Path = platform::PortDevicePath(Number);
    VELQUOR_FUZZ_REQUIRE(Path == (Number <= static_cast<int>(Entries.size()) ? Entries[Number - 1] : std::string()));
    for (unsigned long Reason : kReasons) RequireMessage(platform::DescribeOpenFailure(Number, Reason));
    RequireMessage(platform::DescribeLostPort(Number, EIO));
  }
  if (platform::IsDevicePath(Input)) {
    for (unsigned long Reason : kReasons) RequireMessage(platform::DescribeDeviceOpenFailure(Input, Reason));
    RequireMessage(platform::DescribeLostDevice(Input, EIO));
  }
  unsetenv("VELQUOR_SERIAL_PORTS");
  return 0;
}
