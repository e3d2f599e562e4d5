#include "ctl/ctl_options.h"

#include "ctl/ctl_values.h"
#include "ctl/word_text.h"

namespace {

constexpr std::string_view kOptionsEnd = "--";

// The option's value: after '=' in the same word, or the next word.
bool TakeValue(const std::vector<std::string>& Arguments, std::size_t& At, const std::string& Name,
               const std::optional<std::string>& Inline, std::string& Value, std::string& Error) {
  if (Inline) {
    Value = *Inline;
    return true;
  }
  if (At + 1 >= Arguments.size()) {
    Error = Name + " needs a value";
    return false;
  }
  Value = Arguments[++At];
  return true;
}

// The field of an option that takes no value; null for any other name.
bool* FlagOf(TCtlOptions& Options, const std::string& Name) {
  if (Name == "--hex") return &Options.Hex;
  if (Name == "--version") return &Options.Version;
  if (Name == "--help" || Name == "-h") return &Options.Help;
  return nullptr;
}

bool CheckWhatRuns(const TCtlOptions& Options, std::string& Error) {
  if (Options.Help || Options.Version) return true;
  if (Options.Script && !Options.CommandWords.empty()) {
    Error = "give commands or --script, not both";
    return false;
  }
  if (!Options.Script && Options.CommandWords.empty()) {
    Error = "no command given (see --help)";
    return false;
  }
  return true;
}

}  // namespace

bool ParseCtlOptions(const std::vector<std::string>& Arguments, TCtlOptions& Options, std::string& Error) {
  std::size_t At = 0;
  for (; At < Arguments.size(); ++At) {
    const std::string& Argument = Arguments[At];
    if (Argument == kOptionsEnd) {
      ++At;
      break;
    }
    if (Argument.size() < 2 || Argument.front() != '-') break;  // the first command word
    const std::size_t Equals = Argument.find('=');
    const std::string Name = Argument.substr(0, Equals);
    const std::optional<std::string> Inline =
        Equals == std::string::npos ? std::nullopt : std::optional<std::string>(Argument.substr(Equals + 1));
    std::string Value;
    if (bool* Flag = FlagOf(Options, Name)) {
      if (Inline) {
        Error = Name + " takes no value";
        return false;
      }
      *Flag = true;
    } else if (Name == "--port") {
      if (!TakeValue(Arguments, At, Name, Inline, Options.Port, Error)) return false;
      if (Options.Port.empty()) {
        Error = "--port needs a port: COMn, its number or a device path";
        return false;
      }
    } else if (Name == "--address") {
      if (!TakeValue(Arguments, At, Name, Inline, Value, Error)) return false;
      if (!ParseByte(Value, Options.Address, Error)) {
        Error = "--address: " + Error;
        return false;
      }
    } else if (Name == "--script") {
      if (!TakeValue(Arguments, At, Name, Inline, Value, Error)) return false;
      if (Value.empty()) {
        Error = "--script needs a file name (- for standard input)";
        return false;
      }
      Options.Script = Value;
    } else {
      Error = QuotedWord(Name) + " is not an option (see --help)";
      return false;
    }
  }
  Options.CommandWords.assign(Arguments.begin() + static_cast<std::ptrdiff_t>(At), Arguments.end());
  return CheckWhatRuns(Options, Error);
}
