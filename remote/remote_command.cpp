/*
 * Turns one line of text into a typed remote command, or into nothing when any part of it is
 * malformed. The text is first split into words, then the first word and the word count together
 * choose the command, and numeric arguments are range-checked before any field is set. Matching is
 * exact and case-sensitive.
 */
#include "remote/remote_command.h"

#include <vector>

namespace {

constexpr std::size_t kMostWords = 3;

// The words of Text, split at single spaces; empty when a word is empty
// (two spaces, a leading or trailing one) or there are too many.
std::vector<std::string_view> WordsOf(std::string_view Text) {
  // The words are views into Text, so they are valid only while its characters are.
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = Text.find(' ', start);
    // After a trailing space start equals Text.size(), which substr allows; it gives the empty
    // word rejected below.
    const std::string_view word = Text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
    if (word.empty() || words.size() == kMostWords) return {};
    words.push_back(word);
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}

// A decimal number of 0..Most without sign or leading zero.
std::optional<int> NumberOf(std::string_view Word, int Most) {
  // Four digits at most keep value within 9999, so the sum below cannot overflow; "0" passes, "07"
  // does not.
  if (Word.empty() || Word.size() > 4 || (Word.size() > 1 && Word.front() == '0')) return std::nullopt;
  int value = 0;
  for (char c : Word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > Most) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TRemoteCommand> ParseRemoteCommand(std::string_view Text) {
  const std::vector<std::string_view> words = WordsOf(Text);
  if (words.empty()) return std::nullopt;
  TRemoteCommand command;
  if (words[0] == "fader" && words.size() == 3) {
    const auto index = NumberOf(words[1], static_cast<int>(kMixerOutputCount) - 1);
    const auto position = NumberOf(words[2], kSliderPositionMax);
    if (!index || !position) return std::nullopt;
    command.Kind = TRemoteCommand::TKind::Fader;
    command.Output = kMixerOutputs[static_cast<std::size_t>(*index)];
    command.Position = *position;
    return command;
  }
  if (words[0] == "monitor" && words.size() == 2) {
    const auto source = NumberOf(words[1], kMonitorSourceMix);
    // NumberOf checks only the upper bound, so the lower one is checked here.
    if (!source || *source < kMonitorSourceCh1) return std::nullopt;
    command.Kind = TRemoteCommand::TKind::Monitor;
    command.MonitorSource = *source;
    return command;
  }
  if (words[0] == "mute" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
    command.Kind = TRemoteCommand::TKind::Mute;
    command.Muted = words[1] == "on";
    return command;
  }
  if (words[0] == "reload" && words.size() == 1) {
    command.Kind = TRemoteCommand::TKind::Reload;
    return command;
  }
  return std::nullopt;
}
