// QCommandLineParser reads the words, as it does for the mixer. Every word is
// carried through it as Latin-1, one character a byte, so that a device path
// or a script's name comes back byte for byte in any locale.
#include "ctl/ctl_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "ctl/ctl_values.h"
#include "ctl/word_text.h"

namespace {

constexpr const char* kProgramName = "velquor_ctl";

QString ToText(const std::string& Bytes) {
  return QString::fromLatin1(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

std::string ToBytes(const QString& Text) { return Text.toLatin1().toStdString(); }

// An option as the user wrote it: "-x" for one letter, "--name" otherwise.
std::string OptionWord(const QString& Name) { return (Name.size() == 1 ? "-" : "--") + ToBytes(Name); }

// Qt's reason for a refused command line, without its final full stop.
std::string ParserError(const QCommandLineParser& Parser) {
  if (const QStringList Unknown = Parser.unknownOptionNames(); !Unknown.isEmpty())
    return QuotedWord(OptionWord(Unknown.first())) + " is not an option (see --help)";
  std::string Text = ToBytes(Parser.errorText());
  if (!Text.empty() && Text.back() == '.') Text.pop_back();
  return Text;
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
  QCommandLineParser Parser;
  // The first word that is no option starts the commands: everything from
  // there on is theirs, "-6" in "gain ch1 -6" included.
  Parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  const QCommandLineOption Port("port", QString(), "port");
  const QCommandLineOption Address("address", QString(), "byte");
  const QCommandLineOption Script("script", QString(), "file");
  const QCommandLineOption Hex("hex");
  const QCommandLineOption Help(QStringList{"h", "help"});
  const QCommandLineOption Version(QStringList{"v", "version"});
  Parser.addOptions({Port, Address, Script, Hex, Help, Version});

  QStringList Words{QString::fromLatin1(kProgramName)};
  for (const std::string& Argument : Arguments) Words << ToText(Argument);
  if (!Parser.parse(Words)) {
    Error = ParserError(Parser);
    return false;
  }
  Options.Hex = Parser.isSet(Hex);
  Options.Help = Parser.isSet(Help);
  Options.Version = Parser.isSet(Version);
  if (Parser.isSet(Port)) {
    Options.Port = ToBytes(Parser.value(Port));
    if (Options.Port.empty()) {
      Error = "--port needs a port: COMn, its number or a device path";
      return false;
    }
  }
  if (Parser.isSet(Address) && !ParseByte(ToBytes(Parser.value(Address)), Options.Address, Error)) {
    Error = "--address: " + Error;
    return false;
  }
  if (Parser.isSet(Script)) {
    Options.Script = ToBytes(Parser.value(Script));
    if (Options.Script->empty()) {
      Error = "--script needs a file name (- for standard input)";
      return false;
    }
  }
  for (const QString& Word : Parser.positionalArguments()) Options.CommandWords.push_back(ToBytes(Word));
  return CheckWhatRuns(Options, Error);
}
