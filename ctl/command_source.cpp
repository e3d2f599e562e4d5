#include "ctl/command_source.h"

namespace {

constexpr char kCommandEnd = ',';
constexpr char kComment = '#';
constexpr std::string_view kBlanks = " \t\r\v\f";
// What some editors put at the start of a UTF-8 file; not a part of the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

const std::string kEmptyCommand = "a comma with no command before or after it";

// Gathers the words of commands from text fed to it a piece at a time and
// hands each command on as it ends, so that nothing but the command under
// way is held: a comma ends a command, and so does the end of a line of a
// script or of the command line. False from a step when a comma stands
// before, after or beside another comma.
class TCommandGatherer {
public:
  TCommandGatherer(std::function<std::string()> PlaceOfNext, const TTakeCommand& Take)
      : FPlaceOfNext(std::move(PlaceOfNext)), FTake(Take) {}

  // Text of a line or of one argument: blanks and commas split it.
  bool Feed(std::string_view Text) {
    for (std::size_t At = 0; At < Text.size(); ++At) {
      const char Character = Text[At];
      // The rest of a long command: room for all of it at once, so
      // that its growth never holds two copies.
      if (FCommand.Words.size() == kCommandWordsKept && FCommand.MoreWords.empty() && FWord.empty())
        FCommand.MoreWords.reserve(Text.size() - At);
      if (kBlanks.find(Character) != std::string_view::npos) {
        EndWord();
      } else if (Character == kCommandEnd) {
        EndWord();
        if (FCommand.Words.empty()) return false;
        FAfterComma = true;
        if (!HandOn()) return true;
      } else {
        FWord.push_back(Character);
      }
    }
    return true;
  }
  // Between two arguments of the command line.
  void EndWord() {
    if (FWord.empty()) return;
    FAfterComma = false;
    if (FCommand.Words.size() < kCommandWordsKept) {
      FCommand.Words.push_back(std::move(FWord));
    } else {
      if (!FCommand.MoreWords.empty()) FCommand.MoreWords.push_back(' ');
      FCommand.MoreWords += FWord;
    }
    FWord.clear();
  }
  // At the end of a line of a script, or of the command line.
  bool End() {
    EndWord();
    if (FAfterComma) return false;
    if (!FCommand.Words.empty()) HandOn();
    return true;
  }
  // Whether Take asked to stop.
  bool Stopped() const { return FStopped; }

private:
  bool HandOn() {
    FCommand.Place = FPlaceOfNext();
    FStopped = FStopped || !FTake(FCommand);
    FCommand = {};
    return !FStopped;
  }

  std::function<std::string()> FPlaceOfNext;
  const TTakeCommand& FTake;
  TCommandText FCommand;
  std::string FWord;
  bool FAfterComma = false;
  bool FStopped = false;
};

}  // namespace

bool CommandsOfArguments(const std::vector<std::string>& Arguments, std::vector<TCommandText>& Commands,
                         std::string& Error) {
  std::size_t Number = 0;
  const TTakeCommand Keep = [&Commands](TCommandText& Command) {
    Commands.push_back(std::move(Command));
    return true;
  };
  TCommandGatherer Gatherer([&Number] { return "command " + std::to_string(++Number); }, Keep);
  bool Right = true;
  for (const std::string& Argument : Arguments) {
    Right = Right && Gatherer.Feed(Argument);
    Gatherer.EndWord();
  }
  if (!Right || !Gatherer.End()) {
    Commands.clear();
    Error = "command line: " + kEmptyCommand;
    return false;
  }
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
  std::string Place;
  TCommandGatherer Gatherer([&Place] { return Place; }, Take);
  while (!Text.empty() && !Gatherer.Stopped()) {
    ++LineNumber;
    const std::size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    Line = Line.substr(0, Line.find(kComment));
    Place = Name + ":" + std::to_string(LineNumber);
    if (!Gatherer.Feed(Line) || (!Gatherer.Stopped() && !Gatherer.End())) {
      Error = Place + ": " + kEmptyCommand;
      return false;
    }
  }
  return true;
}
