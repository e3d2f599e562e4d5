/*
 * Writes the commands that bring another board to a given state, as far as commands can. Each
 * output goes from its held coefficient through GainLine, which picks a command and predicts the
 * coefficient it writes; Matches then compares that prediction with the state, and a difference
 * puts a comment before the command. The monitor selectors follow the same path with a chosen
 * source in place of a gain. The predictions must agree with what the commands really write, or
 * the comments would mislead.
 */
#include "board/board_scene.h"

#include <cmath>
#include <optional>
#include <vector>

#include "board/board_gain_law.h"
#include "board/board_roles.h"
#include "board/text_format.h"

namespace board_scene {
namespace {

// A gain output of the mixer and the coefficients that carry it, the one
// whose value the scene takes first.
struct TOutput {
  const char* Word;
  // The order matters: the first written coefficient supplies the gain, so for the sum 9 wins over
  // 10, and 10 is used only when 9 is not written.
  std::vector<int> Coefficients;
};
const TOutput Outputs[] = {{"ch1", {0}}, {"ch2", {1}}, {"ch3", {2}}, {"ch4", {3}}, {"sum", {9, 10}}, {"mon", {11}}};

// The monitor command's word for each selector, 4..8.
const char* const SourceWords[board_roles::MonitorSourceCount] = {"1", "2", "3", "4", "mix"};
constexpr std::int32_t SelectorOn = 0x01000000;
constexpr int DbDecimals = 1000;  // dB values to 0.001 dB
// How many thousandths either side of the nearest the search for an exact dB value goes.
constexpr int DbSearchSteps = 3;

// A command and the coefficient values it writes.
struct TLine {
  std::string Text;
  // The value the command is expected to write, kept beside the text so that it can be compared
  // with what the board holds.
  std::int32_t Writes = 0;
};

std::optional<std::int32_t> Held(const TBoardState& State, int Index) {
  const auto Found = State.Coefficients.find(Index);
  if (Found == State.Coefficients.end()) return std::nullopt;
  return Found->second;
}

// Thousandths of a dB as text: -6072 as "-6.072", in every locale.
std::string DbText(long long Thousandths) {
  // The sign is written apart from the digits because the whole part can be 0: -72 must become
  // "-0.072", and -72 / 1000 alone would lose the minus.
  std::string Text = Thousandths < 0 ? "-" : "";
  const long long Magnitude = Thousandths < 0 ? -Thousandths : Thousandths;
  text_format::AppendDecimal(Text, static_cast<std::uint64_t>(Magnitude / DbDecimals));
  Text.push_back('.');
  text_format::AppendZeroPadded(Text, static_cast<std::uint64_t>(Magnitude % DbDecimals), 3);
  return Text;
}

// The gain command nearest to Value for output Word.
TLine GainLine(const char* Word, std::int32_t Value) {
  const std::string Start = std::string("gain ") + Word + " ";
  const std::int32_t Top = board_gain_law::CoefficientOfPosition(board_gain_law::PositionTop);
  const std::int32_t Bottom = board_gain_law::CoefficientOfPosition(board_gain_law::PositionBottom);
  if (Value >= Top) return {Start + "pos 0", Top};
  // Values at or past either end take the end position, and Writes is then the end's coefficient,
  // so the caller sees the difference. Inverted gains also end up here, which keeps zero and
  // negative values away from the logarithm below.
  if (Value <= Bottom) return {Start + "pos 1000", Bottom};
  if (const auto Position = board_gain_law::PositionOfCoefficient(Value))
    return {Start + "pos " + std::to_string(*Position), Value};
  const double Db = 20.0 * std::log10(static_cast<double>(Value) / board_roles::UnityGain);
  // Half of unity, 8388608, is -6.0206 dB; if no slider position gives it, Nearest is -6021 and
  // the text "-6.021".
  const long long Nearest = std::llround(Db * DbDecimals);
  TLine Best{Start + DbText(Nearest), board_gain_law::CoefficientOfDb(static_cast<double>(Nearest) / DbDecimals)};
  // Rounding in the gain law can make a neighbouring thousandth land closer than the nearest one,
  // so up to three on each side are tried, from the inside out, until a value is exact.
  for (int Step = 1; Step <= DbSearchSteps && Best.Writes != Value; ++Step) {
    for (const long long Candidate : {Nearest - Step, Nearest + Step}) {
      const std::int32_t Writes = board_gain_law::CoefficientOfDb(static_cast<double>(Candidate) / DbDecimals);
      // The difference is taken in 64 bits so that it cannot overflow. Being strictly closer is
      // required, so a tie keeps the candidate found earlier.
      if (std::llabs(static_cast<long long>(Writes) - Value) < std::llabs(static_cast<long long>(Best.Writes) - Value))
        Best = {Start + DbText(Candidate), Writes};
    }
  }
  return Best;
}

void AppendValue(std::string& Text, std::int32_t Value) {
  text_format::AppendSigned(Text, Value);
  Text += " (";
  Text += board_roles::GainDbText(Value);
  Text += ")";
}

// "# sum: coefficient 9 holds ..., coefficient 10 holds ...; the line below writes ..."
std::string DifferenceComment(const char* What, const std::vector<int>& Coefficients, const TBoardState& State,
                              const std::vector<std::int32_t>& Writes) {
  std::string Text = std::string("# ") + What + ": ";
  for (std::size_t i = 0; i < Coefficients.size(); ++i) {
    if (i > 0) Text += ", ";
    Text += "coefficient " + std::to_string(Coefficients[i]);
    if (const auto Value = Held(State, Coefficients[i])) {
      Text += " holds ";
      AppendValue(Text, *Value);
    } else {
      Text += " is not written";
    }
  }
  Text += "; the line below writes ";
  for (std::size_t i = 0; i < Writes.size(); ++i) {
    if (i > 0) Text += ", ";
    AppendValue(Text, Writes[i]);
  }
  if (Writes.size() > 1) Text += " in that order";
  return Text + "\n";
}

bool Matches(const TBoardState& State, const std::vector<int>& Coefficients, const std::vector<std::int32_t>& Writes) {
  // Writes must have an entry for each coefficient. One that is not written compares unequal to
  // any value, even 0, so it counts as a difference.
  for (std::size_t i = 0; i < Coefficients.size(); ++i)
    if (Held(State, Coefficients[i]) != Writes[i]) return false;
  return true;
}

void AppendOutput(std::string& Scene, const TOutput& Output, const TBoardState& State) {
  std::optional<std::int32_t> Value;
  for (int Index : Output.Coefficients)
    if (!Value) Value = Held(State, Index);
  if (!Value) {
    Scene += std::string("# ") + Output.Word + ": not written on the board; the scene leaves it as it is\n";
    return;
  }
  const TLine Line = GainLine(Output.Word, *Value);
  // One gain command writes the same value to all of the output's coefficients, so a sum whose 9
  // and 10 differ cannot match and gets a comment.
  const std::vector<std::int32_t> Writes(Output.Coefficients.size(), Line.Writes);
  if (!Matches(State, Output.Coefficients, Writes))
    Scene += DifferenceComment(Output.Word, Output.Coefficients, State, Writes);
  Scene += Line.Text + "\n";
}

// The source whose selector holds 1.0 (the first such), else the one that
// holds the most; none (off) when no selector holds more than 0.
int ChosenSource(const TBoardState& State) {
  int Chosen = -1;
  // Starting from 0 with a strict comparison leaves out zero and negative selectors, and keeps the
  // lowest source when two hold the same value.
  std::int32_t Most = 0;
  for (int Source = 0; Source < board_roles::MonitorSourceCount; ++Source) {
    const auto Value = Held(State, board_roles::FirstMonitorSource + Source);
    if (Value == SelectorOn) return Source;
    if (Value && *Value > Most) {
      Chosen = Source;
      Most = *Value;
    }
  }
  return Chosen;
}

void AppendMonitor(std::string& Scene, const TBoardState& State) {
  std::vector<int> Selectors;
  bool AnyWritten = false;
  for (int Source = 0; Source < board_roles::MonitorSourceCount; ++Source) {
    Selectors.push_back(board_roles::FirstMonitorSource + Source);
    AnyWritten = AnyWritten || Held(State, Selectors.back()).has_value();
  }
  if (!AnyWritten) {
    Scene += "# monitor: no source written on the board; the scene leaves it as it is\n";
    return;
  }
  const int Chosen = ChosenSource(State);
  std::vector<std::int32_t> Writes(Selectors.size(), 0);
  if (Chosen >= 0) Writes[static_cast<std::size_t>(Chosen)] = SelectorOn;
  // A monitor command is taken to write all five selectors: 1.0 to the chosen one and 0 to the
  // others. If the board holds 1.0 in selector 4 and nothing in 5 to 8, the command is still
  // "monitor 1", but a comment comes first because the zeros are new.
  if (!Matches(State, Selectors, Writes)) Scene += DifferenceComment("monitor", Selectors, State, Writes);
  Scene += std::string("monitor ") + (Chosen >= 0 ? SourceWords[Chosen] : "off") + "\n";
}

void AppendMute(std::string& Scene, const TBoardState& State) {
  if (!State.Muted) {
    Scene += "# mute: no mute frame seen; the scene leaves it as it is\n";
    return;
  }
  Scene += *State.Muted ? "mute on\n" : "mute off\n";
}

// Coefficients beyond the mixer's map: no command writes them.
void AppendOthers(std::string& Scene, const TBoardState& State) {
  for (const auto& [Index, Value] : State.Coefficients) {
    if (Index >= 0 && Index < board_roles::CoefficientCount) continue;
    Scene += "# coefficient " + std::to_string(Index) + " holds ";
    AppendValue(Scene, Value);
    Scene += "; a scene writes only the mixer's coefficients 0 to 11\n";
  }
}

std::string CommentText(std::string_view Text) {
  std::string Safe(Text);
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
  // negative there and turn into '?'.
  for (char& Character : Safe)
    if (static_cast<unsigned char>(Character) < 0x20 || Character == 0x7F) Character = '?';
  return Safe;
}

}  // namespace

std::string SceneOfState(const TBoardState& State, std::string_view Header) {
  std::string Scene = "# " + CommentText(Header) + "\n";
  for (const TOutput& Output : Outputs) AppendOutput(Scene, Output, State);
  AppendMonitor(Scene, State);
  AppendMute(Scene, State);
  AppendOthers(Scene, State);
  return Scene;
}

}  // namespace board_scene
