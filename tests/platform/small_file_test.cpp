// The kernel's small text files read without streams: what a line and a
// word are, a file's last line without its end, and a file that is missing.
#include "platform/small_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::string_view>;

TEST(SmallFile, LinesAndWordsAreSplitAsTheKernelWritesThem) {
  struct TCase {
    std::string_view Text;
    Words Lines;
    Words WordList;
  };
  // A line ends at \n alone, so the last case keeps its \r in the line, while words treat \r as a
  // blank. A final \n opens no further line: "tty0\n" is one line and "\n\n" is two empty ones.
  const TCase Cases[] = {
      {"", {}, {}},
      {"tty0\n", {"tty0"}, {"tty0"}},
      {"ttyS0 tty0\n", {"ttyS0 tty0"}, {"ttyS0", "tty0"}},
      {"ttyS0 -W- (EC p a) 4:64\nttyAMA0 -W- (E p ) 204:64", {"ttyS0 -W- (EC p a) 4:64", "ttyAMA0 -W- (E p ) 204:64"},
       {"ttyS0", "-W-", "(EC", "p", "a)", "4:64", "ttyAMA0", "-W-", "(E", "p", ")", "204:64"}},
      {"\n\n", {"", ""}, {}},
      {" \t a\tb \r\n", {" \t a\tb \r"}, {"a", "b"}},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(platform::LinesOf(Case.Text), Case.Lines) << Case.Text;
    EXPECT_EQ(platform::WordsOf(Case.Text), Case.WordList) << Case.Text;
  }
}

TEST(SmallFile, AFileReadsWholeUpToItsLimitAndItsFirstLineWithoutItsEnd) {
  const fs::path Path = fs::temp_directory_path() / ("velquor-small-file-" + std::to_string(getpid()));
  std::ofstream(Path) << "16   \r\nsecond line\n";
  EXPECT_EQ(platform::ReadSmallFile(Path.string()), "16   \r\nsecond line\n");
  EXPECT_EQ(platform::ReadSmallFile(Path.string(), 4), "16  ");
  // Unlike LinesOf, FirstLineOf also drops the blanks and the \r at the end, so "16   \r" becomes
  // "16".
  EXPECT_EQ(platform::FirstLineOf(Path.string()), "16");
  fs::remove(Path);
  // A missing file reads as empty text, so a caller cannot tell it from an empty file by the
  // result.
  EXPECT_EQ(platform::ReadSmallFile(Path.string()), "");
  EXPECT_EQ(platform::FirstLineOf(Path.string()), "");
}

TEST(SmallFile, AFileLongerThanOneReadIsReadWhole) {
  const fs::path Path = fs::temp_directory_path() / ("velquor-small-file-long-" + std::to_string(getpid()));
  const std::string Text(10000, 'x');
  std::ofstream(Path) << Text;
  // No limit is given, so the default one must allow at least 10000 bytes, and a reader that
  // stopped after a partial read would return less.
  EXPECT_EQ(platform::ReadSmallFile(Path.string()), Text);
  fs::remove(Path);
}

}  // namespace
