// Reads the small text files that the kernel keeps about ttys and consoles
// (/sys/class/tty/NAME/dev and type, /sys/class/tty/console/active,
// /proc/consoles) with plain read(2). The mixer reads them while it lists
// the ports at start-up; C++ file streams would bring up their locale
// machinery for that, about half a megabyte of resident memory that nothing
// else in the mixer uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The file at Path, up to its first Limit bytes; empty when it cannot be
// opened or read (a file that does not exist reads as an empty one).
std::string ReadSmallFile(const std::string& Path, std::size_t Limit = 64 * 1024);

// The first line of the file at Path, without its line end and without
// blanks or a carriage return at its end.
std::string FirstLineOf(const std::string& Path);

// The lines of Text, without their line ends (a last line without one too).
std::vector<std::string_view> LinesOf(std::string_view Text);

// The words of Text, split at blanks, tabs and line ends.
std::vector<std::string_view> WordsOf(std::string_view Text);

}  // namespace platform
