// Where velquor_ctl's commands come from: the words of its command line after
// the options, or a script of one command a line. Both become a list of
// commands, each its words and the place it was written, for the messages
// ("command 2", "tune.vq:3"). A comma ends a command in both ("init, mute on"
// or "init , mute on"). In a script '#' starts a comment to the end of the
// line, blank lines are skipped, and a UTF-8 byte order mark at the start
// is not a part of the first line. Pure functions; nothing is checked here
// but the commas.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The most words of a command kept one by one: more than any command but
// send takes, so every check and message sees them as written. The words of
// a longer command (send's bytes) follow in MoreWords as one text, so that a
// command of millions of words costs its text and not a string per word.
inline constexpr std::size_t kCommandWordsKept = 8;

struct TCommandText {
  std::string Place;
  std::vector<std::string> Words;  // the command word first, never empty; at most kCommandWordsKept
  std::string MoreWords;           // the words after those, one blank between each
};

// The commands of the command line's words. False, Error naming the place,
// when a comma leaves a command without words (",," or a comma at either end).
bool CommandsOfArguments(const std::vector<std::string>& Arguments, std::vector<TCommandText>& Commands,
                         std::string& Error);

// The commands of a script's Text; Name is how messages call the script.
// False, Error naming the line, when a comma leaves a command without words.
bool CommandsOfScript(const std::string& Name, std::string_view Text, std::vector<TCommandText>& Commands,
                      std::string& Error);

// The same, one command at a time, so that a long script is never held as
// commands: Take gets each command in order and returns false to stop
// there. False, Error naming the line, at a comma that leaves a command
// without words (the commands before it were taken).
using TTakeCommand = std::function<bool(TCommandText& Command)>;
bool ForEachCommandOfScript(const std::string& Name, std::string_view Text, const TTakeCommand& Take,
                            std::string& Error);
