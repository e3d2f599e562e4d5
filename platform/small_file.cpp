/*
 * Reads a file into one bounded string and cuts text into lines or words; the pieces are views
 * into the caller's text, which must outlive them.
 */
#include "platform/small_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

}  // namespace

std::string ReadSmallFile(const std::string& Path, std::size_t Limit) {
  const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  // One read may bring less than asked, hence the loop; bytes got before an error are still
  // returned.
  while (text.size() < Limit) {
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, Limit - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

std::string FirstLineOf(const std::string& Path) {
  const std::string text = ReadSmallFile(Path);
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

std::vector<std::string_view> LinesOf(std::string_view Text) {
  std::vector<std::string_view> lines;
  while (!Text.empty()) {
    const std::size_t end = Text.find('\n');
    lines.push_back(Text.substr(0, end));
    if (end == std::string_view::npos) break;
    // Stepping past the newline makes "a\n\nb" give "a", "" and "b", but "a\n" just "a".
    Text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> WordsOf(std::string_view Text) {
  std::vector<std::string_view> words;
  for (std::size_t at = Text.find_first_not_of(kBlanks); at != std::string_view::npos;
       at = Text.find_first_not_of(kBlanks, at)) {
    const std::size_t end = Text.find_first_of(kBlanks, at);
    // For a word that ends the text, end is npos: substr clamps the huge count, and the next
    // search from npos finds nothing, ending the loop.
    words.push_back(Text.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace platform
