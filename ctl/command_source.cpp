/*
 * Cuts command text into lists of words, for the command line and for scripts alike. AppendPieces
 * flattens text into words with an empty string for each comma, and GroupCommands turns that list
 * into commands or refuses it. The command line's arguments share one list of pieces, while a
 * script makes a new list for each line, so a script command cannot run on past its line. Commands
 * reach the caller by move.
 */
#include "ctl/command_source.h"

namespace {

constexpr char kCommandEnd = ',';
constexpr char kComment = '#';
constexpr std::string_view kBlanks = " \t\r\v\f";
// What some editors put at the start of a UTF-8 file; not a part of the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Splits Text at blanks and commas into Pieces: words, and an empty piece
// for each comma.
void AppendPieces(std::string_view Text, std::vector<std::string>& Pieces) {
  std::string Word;
  auto EndWord = [&] {
    // Empty words are dropped, so an empty piece can only mean a comma: "init, mute on" gives
    // "init", "", "mute", "on".
    if (!Word.empty()) Pieces.push_back(Word);
    Word.clear();
  };
  for (char Character : Text) {
    if (kBlanks.find(Character) != std::string_view::npos) {
      EndWord();
    } else if (Character == kCommandEnd) {
      EndWord();
      Pieces.emplace_back();
    } else {
      Word.push_back(Character);
    }
  }
  EndWord();
}

// Groups Pieces into commands at the commas. False when a comma stands
// before, after or beside another comma.
bool GroupCommands(const std::vector<std::string>& Pieces, std::vector<std::vector<std::string>>& Groups) {
  std::vector<std::string> Command;
  // Tells a comma at the end, which is refused, from no pieces at all, which is a blank line and
  // gives no commands.
  bool AfterComma = false;
  for (const std::string& Piece : Pieces) {
    if (!Piece.empty()) {
      Command.push_back(Piece);
      AfterComma = false;
      continue;
    }
    // Command is empty here for a leading comma and for the second of two in a row.
    if (Command.empty()) return false;
    Groups.push_back(std::move(Command));
    // A moved-from vector has no promised content, so it is emptied before the next command uses
    // it.
    Command.clear();
    AfterComma = true;
  }
  if (AfterComma) return false;
  if (!Command.empty()) Groups.push_back(std::move(Command));
  return true;
}

const std::string kEmptyCommand = "a comma with no command before or after it";

}  // namespace

bool CommandsOfArguments(const std::vector<std::string>& Arguments, std::vector<TCommandText>& Commands,
                         std::string& Error) {
  std::vector<std::string> Pieces;
  // Since the list is shared, "init," "mute" and "init" "," "mute" group the same.
  for (const std::string& Argument : Arguments) AppendPieces(Argument, Pieces);
  std::vector<std::vector<std::string>> Groups;
  if (!GroupCommands(Pieces, Groups)) {
    Error = "command line: " + kEmptyCommand;
    return false;
  }
  for (std::size_t Number = 0; Number < Groups.size(); ++Number)
    Commands.push_back({"command " + std::to_string(Number + 1), std::move(Groups[Number])});
  return true;
}

bool CommandsOfScript(const std::string& Name, std::string_view Text, std::vector<TCommandText>& Commands,
                      std::string& Error) {
  return ForEachCommandOfScript(
      Name, Text,
      [&Commands](TCommandText& Command) {
        Commands.push_back(std::move(Command));
        return true;
      },
      Error);
}

bool ForEachCommandOfScript(const std::string& Name, std::string_view Text, const TTakeCommand& Take,
                            std::string& Error) {
  if (Text.starts_with(kByteOrderMark)) Text.remove_prefix(kByteOrderMark.size());
  std::size_t LineNumber = 0;
  while (!Text.empty()) {
    ++LineNumber;
    const std::size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    // The comment goes before the commas are read, so commas inside it do not count. Without a
    // '#', find gives npos and the whole line stays.
    Line = Line.substr(0, Line.find(kComment));

    std::vector<std::string> Pieces;
    AppendPieces(Line, Pieces);
    std::vector<std::vector<std::string>> Groups;
    const std::string Place = Name + ":" + std::to_string(LineNumber);
    // The whole line is grouped before Take sees any of it, so a misplaced comma holds back every
    // command of its line.
    if (!GroupCommands(Pieces, Groups)) {
      Error = Place + ": " + kEmptyCommand;
      return false;
    }
    for (auto& Group : Groups) {
      TCommandText Command{Place, std::move(Group)};
      // A stop asked for by Take counts as success and leaves Error alone.
      if (!Take(Command)) return true;
    }
  }
  return true;
}
