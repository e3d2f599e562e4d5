// Device paths in messages: legible whatever bytes they hold, and short
// enough for a message box whatever their length. The device itself is
// opened by the bytes as given.
#include "platform/device_name.h"

#include <QString>
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/port_table.h"
#include "platform/win32_serial.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;

namespace {

// Whether Text is valid UTF-8: Qt decodes it and encodes it back unchanged.
bool IsUtf8(const std::string& Text) {
  // Qt's decoder puts U+FFFD in place of bytes it cannot read, so a lone \xFF comes back as EF BF
  // BD and the comparison fails. The size is passed along so that a zero byte does not end the
  // text early.
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toUtf8().toStdString() == Text;
}

struct TLegibleCase {
  const char* Name;
  std::string Path;
  std::string Shown;
};

const TLegibleCase kLegibleCases[] = {
    {"plain ASCII", "/dev/ttyUSB0", "/dev/ttyUSB0"},
    {"valid UTF-8", "/dev/serial/by-id/usb-M\xC3\xBCller_\xE2\x82\xAC", "/dev/serial/by-id/usb-M\xC3\xBCller_\xE2\x82\xAC"},
    {"Latin-1 bytes", "/dev/tty\xFC\xE9", "/dev/tty\\xFC\\xE9"},
    {"a line break", "/dev/tty\nUSB0", "/dev/tty\\x0AUSB0"},
    {"a C1 line break", "/dev/tty\xC2\x85USB0", "/dev/tty\\xC2\\x85USB0"},
    {"an overlong slash", "/dev\xC0\xAFtty", "/dev\\xC0\\xAFtty"},
    {"a UTF-16 surrogate", "/dev/tty\xED\xA0\x80", "/dev/tty\\xED\\xA0\\x80"},
    {"a sequence cut off at the end", "/dev/tty\xE2\x82", "/dev/tty\\xE2\\x82"},
    {"DEL", "/dev/tty\x7F", "/dev/tty\\x7F"},
    {"a C1 control sequence introducer", "/dev/tty\xC2\x9B" "2J", "/dev/tty\\xC2\\x9B2J"},
    {"a right-to-left override", "/dev/tty\xE2\x80\xAEUSB0", "/dev/tty\\u202EUSB0"},
    {"an embedding and its end", "a\xE2\x80\xAA" "b\xE2\x80\xAC", "a\\u202Ab\\u202C"},
    {"a right-to-left isolate", "ab\xE2\x81\xA7" "cd\xE2\x81\xA9", "ab\\u2067cd\\u2069"},
    {"a right-to-left mark", "a\xE2\x80\x8F" "b", "a\\u200Fb"},
    {"a line separator", "a\xE2\x80\xA8" "b", "a\\u2028b"},
    {"Hebrew letters stay", "/dev/\xD7\xA9\xD7\x9C", "/dev/\xD7\xA9\xD7\x9C"},
    {"a Windows path as written", "C:\\scripts\\bring-up.vq", "C:\\scripts\\bring-up.vq"},
    {"a Windows user's folder and tools as written", "C:\\users\\me\\xilinx\\u2\\x1", "C:\\users\\me\\xilinx\\u2\\x1"},
    {"a backslash that would read as an escape", "C:\\x41\\u200E\\xfe", "C:\\x5Cx41\\x5Cu200E\\x5Cxfe"},
    {"a backslash at the end", "C:\\", "C:\\"},
};

TEST(LegibleDevicePathTest, KeepsValidUtf8AndEscapesEveryOtherByte) {
  for (const TLegibleCase& c : kLegibleCases) {
    const std::string shown = platform::LegibleDevicePath(c.Path);
    EXPECT_EQ(shown, c.Shown) << c.Name;
    // This checks the table as well: a stray byte in an expected text could match the line above
    // but would fail here.
    EXPECT_TRUE(IsUtf8(shown)) << c.Name;
  }
}

TEST(LegibleDevicePathTest, AnyTextIsShortenedToItsLimitWithoutReadingItTwiceOver) {
  // Ten megabytes of one word come out as the limit's characters.
  const std::string word = std::string(10 << 20, 'w') + "\xC2\x9B";
  const std::string shown = platform::LegibleText(word, 40);
  // The limit of 40 is split into 19 characters, the ellipsis and 20 more. The last of those 20 is
  // the control character U+009B, which counts once although its two bytes are shown as eight.
  EXPECT_EQ(shown, std::string(19, 'w') + "\xE2\x80\xA6" + std::string(19, 'w') + "\\xC2\\x9B");
  // A limit of 0 means no shortening: only the control character grows, from two bytes to two
  // escapes of four.
  EXPECT_EQ(platform::LegibleText(word, 0).size(), word.size() - 2 + 8);
}

TEST(LegibleDevicePathTest, ALongPathIsShortenedInTheMiddle) {
  const std::string start = "/dev/serial/by-path/";
  const std::string end = "-port0";
  const std::string longPath = start + std::string(100 * 1024, 'x') + end;
  const std::string shown = platform::LegibleDevicePath(longPath);
  // Counted in Qt's UTF-16 units, where the ellipsis is one and not its three UTF-8 bytes.
  EXPECT_EQ(QString::fromStdString(shown).size(), static_cast<qsizetype>(platform::kLegiblePathCharacters));
  EXPECT_EQ(shown.rfind(start, 0), 0u) << shown;
  EXPECT_EQ(shown.substr(shown.size() - end.size()), end) << shown;
  EXPECT_NE(shown.find("x\xE2\x80\xA6x"), std::string::npos) << shown;

  const std::string fits(platform::kLegiblePathCharacters, 'y');
  EXPECT_EQ(platform::LegibleDevicePath(fits), fits);
  EXPECT_NE(platform::LegibleDevicePath(fits + "y"), fits + "y");
  // An escape counts as the one character it stands for, and is never cut.
  const std::size_t head = (platform::kLegiblePathCharacters - 1) / 2;
  // The ellipsis takes one character of the limit and the tail gets any odd one left over, so a
  // limit of 40 gives 19 and 20.
  const std::size_t tail = platform::kLegiblePathCharacters - 1 - head;
  std::string escapes;
  for (std::size_t i = 0; i < head; ++i) escapes += "\\xFF";
  escapes += "\xE2\x80\xA6";
  for (std::size_t i = 0; i < tail; ++i) escapes += "\\xFF";
  EXPECT_EQ(platform::LegibleDevicePath(std::string(1000, '\xFF')), escapes);
}

TEST(LegibleDevicePathTest, TheFailedOpenMessageOfALongOrUnreadablePathIsShortAndLegible) {
  const std::string longPath = "/dev/" + std::string(100 * 1024, '\xFF');
  ScopedPortTable table({longPath});
  // The reason is passed in by hand, so the message is tested without a failed open.
  const std::string told = platform::DescribeOpenFailure(1, ENAMETOOLONG);
  EXPECT_LT(told.size(), 1000u) << "the message carries the whole path";
  EXPECT_TRUE(IsUtf8(told)) << told;
  EXPECT_NE(told.find("COM1 (/dev/\\xFF"), std::string::npos) << told;
}

TEST(LegibleDevicePathTest, ADevicePathThatIsNotUtf8OpensByItsBytes) {
  PseudoTerminal board;
  char folder[] = "/tmp/velquor-names-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/tty\xFF\xFE";
  ASSERT_EQ(symlink(board.DevicePath().c_str(), path.c_str()), 0);
  ScopedPortTable table({path});
  // The open goes from COM1 through the table to the link, which only the raw bytes \xFF\xFE name:
  // the escaped spelling does not exist in the folder.
  win32::HANDLE handle = win32::CreateFileA("COM1", win32::GENERIC_READ | win32::GENERIC_WRITE, 0, nullptr,
                                            win32::OPEN_EXISTING, win32::FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(handle, win32::kInvalidHandle) << "reason " << win32::GetLastError();
  const std::string told = platform::DescribeOpenFailure(1, EBUSY);
  EXPECT_NE(told.find(std::string(folder) + "/tty\\xFF\\xFE"), std::string::npos) << told;
  if (handle != win32::kInvalidHandle) win32::CloseHandle(handle);
  // The link goes first, since rmdir removes only an empty folder.
  unlink(path.c_str());
  rmdir(folder);
}

}  // namespace
