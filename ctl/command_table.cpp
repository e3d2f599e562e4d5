#include "ctl/command_table.h"

#include <algorithm>
#include <cstdint>

#include "ctl/ctl_values.h"
#include "ctl/hex_text.h"
#include "ctl/word_text.h"
#include "link/fpga_velquor.h"
#include "mixer/coefficient_map.h"
#include "mixer/gain_law.h"
#include "mixer/mixer_commands.h"

namespace {

// The words after the command word: those kept one by one, then the rest
// of a long command (send's bytes) as one text, read a word at a time.
class TArguments {
public:
  explicit TArguments(const TCommandText& Command)
      : FKept(Command.Words.begin() + 1, Command.Words.end()),
        FMore(Command.MoreWords),
        FMoreCount(FMore.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(FMore.begin(), FMore.end(), ' '))) {}
  std::size_t size() const { return FKept.size() + FMoreCount; }
  // A word of the first kCommandWordsKept - 1, which every fixed check reads.
  const std::string& operator[](std::size_t At) const { return FKept.at(At); }
  // Every word in order, until Visit returns false; false then.
  template <typename Visitor>
  bool ForEach(const Visitor& Visit) const {
    for (const std::string& Word : FKept)
      if (!Visit(std::string_view(Word))) return false;
    for (std::string_view More = FMore; !More.empty();) {
      const std::size_t End = More.find(' ');
      if (!Visit(More.substr(0, End))) return false;
      More = End == std::string_view::npos ? std::string_view() : More.substr(End + 1);
    }
    return true;
  }

private:
  std::vector<std::string> FKept;
  std::string_view FMore;
  std::size_t FMoreCount = 0;
};
using TBuild = bool (*)(const TArguments& Arguments, TCtlStep& Step, std::string& Error);

// The gain outputs by their words.
struct TOutput {
  const char* Word;
  TMixerOutput Output;
};
// Choice takes the number of rows from the array's type, so a new row needs no count. The list of
// words for messages is separate text and has to be changed along with the rows.
const TOutput kOutputs[] = {
    {"ch1", TMixerOutput::Ch1}, {"ch2", TMixerOutput::Ch2}, {"ch3", TMixerOutput::Ch3},
    {"ch4", TMixerOutput::Ch4}, {"sum", TMixerOutput::Sum}, {"mon", TMixerOutput::Mon},
};
constexpr const char* kOutputWords = "ch1, ch2, ch3, ch4, sum or mon";
constexpr const char* kPositionWord = "pos";

struct TSource {
  const char* Word;
  int Source;
};
// The digits are matched as words and not parsed, so "1" is found and "01" is refused.
const TSource kSources[] = {{"1", kMonitorSourceCh1}, {"2", kMonitorSourceCh2}, {"3", kMonitorSourceCh3},
                            {"4", kMonitorSourceCh4}, {"mix", kMonitorSourceMix}, {"off", kMonitorSourceNone}};
constexpr const char* kSourceWords = "1, 2, 3, 4, mix or off";

// ASCII only, so that no locale changes what a command word means.
std::string Lower(std::string Word) {
  for (char& Character : Word)
    if (Character >= 'A' && Character <= 'Z') Character = static_cast<char>(Character - 'A' + 'a');
  return Word;
}

// Only Word is lowered, so Expected must be written in lower case or it can never match.
bool IsWord(const std::string& Word, const char* Expected) { return Lower(Word) == Expected; }

// Argument checks shared by the rows.

bool Missing(const TArguments& Arguments, std::size_t At, const std::string& What, std::string& Error) {
  // True means a fault here and in TooMany, the reverse of the build functions, so that checks can
  // be chained with || and stop at the first one that sets Error.
  if (At < Arguments.size()) return false;
  Error = "missing " + What;
  return true;
}

bool TooMany(const TArguments& Arguments, std::size_t Count, std::string& Error) {
  if (Arguments.size() <= Count) return false;
  // With more than Count words, index Count exists and is the first surplus one: for "mute on now"
  // Count is 1 and "now" is named.
  Error = QuotedWord(Arguments[Count]) + " is one word too many";
  return true;
}

bool BuildCodecs(const TArguments& Arguments, TCtlStep& Step, std::string& Error) {
  if (TooMany(Arguments, 0, Error)) return false;
  Step.Frames = [](TFPGAVelquor& Processor) { Processor.InitCodecs(); };
  return true;
}

bool BuildProgram(const TArguments& Arguments, TCtlStep& Step, std::string& Error) {
  if (TooMany(Arguments, 0, Error)) return false;
  Step.Frames = mixer::LoadMixerProgram;
  return true;
}

bool BuildInit(const TArguments& Arguments, TCtlStep& Step, std::string& Error) {
  if (TooMany(Arguments, 0, Error)) return false;
  Step.Frames = [](TFPGAVelquor& Processor) {
    // The codecs are set up before the program is loaded, the same order as the separate commands
    // codecs and program.
    Processor.InitCodecs();
    mixer::LoadMixerProgram(Processor);
  };
  return true;
}

// The dB value that a gain command gives: a number rounded to single as the
// mixer hands it to its gain law, or a slider position through the level law.
bool GainDbOfArguments(const TArguments& Arguments, float& GainDb, std::optional<int>& Position,
                       std::string& Error) {
  // Index 0 is the output, which BuildGain has checked by now. This test must come before
  // Arguments[1] is read.
  if (Missing(Arguments, 1, "the gain: a dB value (-60 to 12) or pos and a slider position (0 to 1000)", Error))
    return false;
  if (IsWord(Arguments[1], kPositionWord)) {
    long Number = 0;
    // The order matters: Missing guards the read of Arguments[2], and surplus words are looked for
    // only once the number is good.
    if (Missing(Arguments, 2, "the slider position after pos (0 to 1000)", Error) ||
        !ParseWholeNumber(Arguments[2], kSliderPositionMin, kSliderPositionMax, "slider position", Number, Error) ||
        TooMany(Arguments, 3, Error))
      return false;
    // Set only for the pos form. It stays empty for a plain dB value, which is how the recorded
    // state tells the two forms apart.
    Position = static_cast<int>(Number);
    GainDb = mixer::GainDbOfPosition(*Position);
    return true;
  }
  double Db = 0.0;
  // No limits are passed for the dB value, unlike the slider position; the help text leaves the
  // limiting to the mixer's gain law.
  if (!ParseDecimal(Arguments[1], "dB value", Db, Error) || TooMany(Arguments, 2, Error)) return false;
  GainDb = static_cast<float>(Db);
  return true;
}

// What a choice among words is called in messages: "an output".
struct TChoiceName {
  const char* Article;
  const char* Noun;
  const char* Words;  // the choices, for the user
};
constexpr TChoiceName kOutputName{"an", "output", kOutputWords};
constexpr TChoiceName kSourceName{"a", "monitor source", kSourceWords};

// The row of Table whose word is Arguments' first (in any case). Null, Error
// naming the word and the choices, when it is missing or none matches.
template <typename TRow, std::size_t Count>
const TRow* Choice(const TArguments& Arguments, const TRow (&Table)[Count], const TChoiceName& Name,
                   std::string& Error) {
  if (Missing(Arguments, 0, std::string("the ") + Name.Noun + ": " + Name.Words, Error)) return nullptr;
  // The pointer leads into a table that lives as long as the program, so callers may keep it.
  for (const TRow& Row : Table)
    if (IsWord(Arguments[0], Row.Word)) return &Row;
  Error = QuotedWord(Arguments[0]) + " is not " + Name.Article + " " + Name.Noun + ": " + Name.Words;
  return nullptr;
}

bool BuildGain(const TArguments& Arguments, TCtlStep& Step, std::string& Error) {
  const TOutput* Output = Choice(Arguments, kOutputs, kOutputName, Error);
  float GainDb = 0.0F;
  std::optional<int> Position;
  // A null Output ends the test first, so the error from Choice is not overwritten by one about
  // the gain.
  if (!Output || !GainDbOfArguments(Arguments, GainDb, Position, Error)) return false;
  Step.Sets.emplace();
  Step.Sets->Kind = TCtlStateChange::TKind::Gain;
  Step.Sets->Output = Output->Output;
  Step.Sets->Position = Position;
  Step.Sets->GainDb = GainDb;
  // Output and gain are captured by value, because the callable runs after this function and its
  // locals are gone.
  Step.Frames = [Chosen = Output->Output, GainDb](TFPGAVelquor& Processor) {
    mixer::SetOutputGainDb(Processor, Chosen, GainDb);
  };
  return true;
}

bool BuildMonitor(const TArguments& Arguments, TCtlStep& Step, std::string& Error) {
  const TSource* Source = Choice(Arguments, kSources, kSourceName, Error);
  if (!Source || TooMany(Arguments, 1, Error)) return false;
  Step.Sets.emplace();
  Step.Sets->Kind = TCtlStateChange::TKind::Monitor;
  Step.Sets->MonitorSource = Source->Source;
  Step.Frames = [Chosen = Source->Source](TFPGAVelquor& Processor) { mixer::SendMonitorSource(Processor, Chosen); };
  return true;
}

bool BuildMute(const TArguments& Arguments, TCtlStep& Step, std::string& Error) {
  if (Missing(Arguments, 0, "on or off", Error)) return false;
  const bool On = IsWord(Arguments[0], "on");
  // On is false both for "off" and for a wrong word, so "off" needs its own test.
  if (!On && !IsWord(Arguments[0], "off")) {
    Error = QuotedWord(Arguments[0]) + " is neither on nor off";
    return false;
  }
  if (TooMany(Arguments, 1, Error)) return false;
  Step.Sets.emplace();
  Step.Sets->Kind = TCtlStateChange::TKind::Mute;
  Step.Sets->Muted = On;
  Step.Frames = [On](TFPGAVelquor& Processor) { Processor.SetMute(On); };
  return true;
}

bool BuildSend(const TArguments& Arguments, TCtlStep& Step, std::string& Error) {
  if (Missing(Arguments, 0, "the payload's bytes as hex digits (F1020001)", Error)) return false;
  std::string Payload;
  if (!Arguments.ForEach([&](std::string_view Word) { return AppendBytesOfHex(Word, Payload, Error); })) return false;
  // One command frame, as every command of the processor: the payload
  // escaped between the markers, and no address added.
  Step.Frames = [Payload = std::move(Payload)](TFPGAVelquor& Processor) {
    Processor.BeginFrame();
    Processor.SendData(Payload);
    Processor.EndFrame();
  };
  return true;
}

bool BuildWait(const TArguments& Arguments, TCtlStep& Step, std::string& Error) {
  long Milliseconds = 0;
  if (Missing(Arguments, 0, "the milliseconds to wait", Error) ||
      !ParseWholeNumber(Arguments[0], 0, kWaitMsMax, "number of milliseconds", Milliseconds, Error) ||
      TooMany(Arguments, 1, Error))
    return false;
  // Frames stays empty. Calling an empty std::function throws, so whoever runs the step must test
  // it first.
  Step.Pause = std::chrono::milliseconds(Milliseconds);
  return true;
}

// A command word, the forms of its arguments as --help lists them, and the
// check that builds its step.
struct TCommandRow {
  // Must hold at least one form, since Word() reads the first. All forms of a row repeat the same
  // command word.
  std::vector<TCommandInfo> Forms;
  TBuild Build;
  const char* Word() const { return Forms.front().Word; }
};

const std::vector<TCommandRow>& Rows() {
  // Built on the first call and then kept, so the references and iterators that callers take from
  // it stay valid.
  static const std::vector<TCommandRow> Table = {
      {{{"codecs", "", "both codec set-up frames, codec 0 first, as the mixer's start-up"}}, BuildCodecs},
      {{{"program", "", "the program-load frame of the mixing program"}}, BuildProgram},
      {{{"init", "", "codecs, then program"}}, BuildInit},
      {{{"gain", "ch1|ch2|ch3|ch4|sum|mon DB",
         "the output's gain coefficient for DB through the mixer's gain law (limited to -60..+12; "
         "the sum writes coefficients 9 and 10)"},
        {"gain", "ch1|ch2|ch3|ch4|sum|mon pos P", "the same for slider position P (0..1000), as a slider at P sends"}},
       BuildGain},
      {{{"monitor", "1|2|3|4|mix|off",
         "the five monitor-source coefficients 4 to 8: 1.0 for the chosen source, 0 for the others (all 0 for off)"}},
       BuildMonitor},
      {{{"mute", "on|off", "the mute frame"}}, BuildMute},
      {{{"send", "HEX", "the bytes as one command frame, escaped between the frame markers (no address added)"}},
       BuildSend},
      {{{"wait", "MS", "nothing; waits MS milliseconds (0 to 3600000)"}}, BuildWait},
  };
  return Table;
}

std::string CommandWords() {
  std::string Words;
  for (const TCommandRow& Row : Rows()) Words += (Words.empty() ? "" : ", ") + std::string(Row.Word());
  return Words;
}

// A command's words as messages show it: one blank between two, and a
// long command (send's bytes) cut after kStepTextShown bytes.
constexpr std::size_t kStepTextShown = 200;
constexpr std::string_view kCut = " ...";

std::string JoinWords(const TCommandText& Command) {
  std::string Text;
  const auto Append = [&Text](std::string_view Word) {
    if (!Text.empty()) Text += ' ';
    Text.append(Word.substr(0, kStepTextShown + 1 - std::min(Text.size(), kStepTextShown + 1)));
  };
  for (const std::string& Word : Command.Words) Append(Word);
  if (!Command.MoreWords.empty()) Append(Command.MoreWords);
  if (Text.size() > kStepTextShown) Text = Text.substr(0, kStepTextShown) + std::string(kCut);
  return Text;
}

}  // namespace

const std::vector<TCommandInfo>& CommandTable() {
  // One entry for each form and not for each row: the eight rows give nine entries, as gain has
  // two forms.
  static const std::vector<TCommandInfo> Table = [] {
    std::vector<TCommandInfo> Infos;
    for (const TCommandRow& Row : Rows()) Infos.insert(Infos.end(), Row.Forms.begin(), Row.Forms.end());
    return Infos;
  }();
  return Table;
}

bool CheckCommand(const TCommandText& Command, TCtlStep& Step, std::string& Error) {
  const std::string Word = Lower(Command.Words.front());
  const auto Row = std::find_if(Rows().begin(), Rows().end(),
                                [&](const TCommandRow& Candidate) { return Word == Candidate.Word(); });
  if (Row == Rows().end()) {
    Error = Command.Place + ": " + QuotedWord(Command.Words.front()) + " is not a command (" + CommandWords() +
            "; see --help)";
    // "gain ch1 -6,5" reads as two commands: say why the second is a number.
    if (Word.front() >= '0' && Word.front() <= '9')
      Error += "; a comma separates commands, so write a fraction with a point (-6.5)";
    return false;
  }
  TCtlStep Checked;
  Checked.Place = Command.Place;
  Checked.Text = JoinWords(Command);
  const TArguments Arguments(Command);
  std::string Reason;
  if (!Row->Build(Arguments, Checked, Reason)) {
    Error = Command.Place + ": " + Row->Word() + ": " + Reason;
    return false;
  }
  Step = std::move(Checked);
  return true;
}
