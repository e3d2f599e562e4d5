/*
 * Turns single frames, notes and a whole board state into plain text. The Append forms write onto
 * the caller's string and the forms that return a string wrap them, so both give the same
 * characters, without a line ending. StateReport walks the state once from top to bottom and calls
 * the line builders for coefficients, registers and notes, adding the line endings that those
 * builders leave out. Roles, hex and dB come from board_roles, padding from text_format.
 */
#include "board/board_report.h"

#include "board/board_roles.h"
#include "board/text_format.h"

namespace board_report {

namespace {

constexpr std::size_t OffsetDigits = 6;
constexpr std::size_t IndexWidth = 3;
// The longest coefficient role, "sum gain, second coefficient", has 28 characters and the longest
// register role, "digital audio interface format", has 30, so both fit their columns. The value
// column's 11 is the length of -2147483648, the longest 32-bit value. A longer role needs a wider
// column to keep the rows in line.
constexpr std::size_t CoefficientRoleWidth = 30;
constexpr std::size_t ValueWidth = 11;
constexpr std::size_t RegisterWidth = 3;
constexpr std::size_t RegisterRoleWidth = 32;

void AppendOffset(std::string& Text, std::uint64_t Offset) {
  Text += '@';
  text_format::AppendZeroPadded(Text, Offset, OffsetDigits);
}

// "@000012" and Kind (" error: ") before the note's message.
void AppendNoteLine(std::string& Text, const TBoardError& Note, const char* Kind) {
  AppendOffset(Text, Note.Offset);
  Text += Kind;
  Text += Note.Message;
}

// "errors: 3" and a line for each note kept, then how many were not kept.
void AppendNotes(std::string& Text, const char* Title, std::uint64_t Count, const std::vector<TBoardError>& Kept,
                 std::string (*Line)(const TBoardError&)) {
  Text += Title;
  Text += ": " + std::to_string(Count) + "\n";
  for (const TBoardError& Note : Kept) Text += "  " + Line(Note) + "\n";
  // Count is the full total while Kept may hold fewer: with a Count of 12 and 10 notes kept, ten
  // lines are followed by "(2 more not kept)". Equal numbers add nothing.
  if (Count > Kept.size()) Text += "  (" + std::to_string(Count - Kept.size()) + " more not kept)\n";
}

std::string CoefficientLine(int Index, std::int32_t Value) {
  std::string Text = "  ";
  text_format::AppendRightAligned(Text, Index, IndexWidth);
  Text += "  ";
  text_format::AppendLeftAligned(Text, board_roles::CoefficientRole(Index), CoefficientRoleWidth);
  Text += ' ';
  text_format::AppendRightAligned(Text, Value, ValueWidth);
  Text += "  ";
  // The cast keeps the bit pattern, so -1 shows as 0xFFFFFFFF beside its signed decimal form.
  board_roles::AppendHex32(Text, static_cast<std::uint32_t>(Value));
  Text += "  ";
  board_roles::AppendGainDb(Text, Value);
  Text += '\n';
  return Text;
}

std::string RegisterLine(int Register, int Value) {
  std::string Text = "  R";
  // The number is made in its own string first because the padding has to follow the digits: "R7"
  // and "R15" then put their roles in the same column. The cast to unsigned expects a register
  // number that is not negative.
  std::string Number;
  text_format::AppendDecimal(Number, static_cast<std::uint64_t>(Register));
  text_format::AppendLeftAligned(Text, Number, RegisterWidth);
  Text += ' ';
  text_format::AppendLeftAligned(Text, board_roles::RegisterRole(Register), RegisterRoleWidth);
  Text += ' ';
  board_roles::AppendHexRegister(Text, Value);
  Text += " (";
  text_format::AppendSigned(Text, Value);
  Text += ")\n";
  return Text;
}

}  // namespace

std::string MuteText(const std::optional<bool>& Muted) {
  if (!Muted) return "not set";
  return *Muted ? "on (output muted)" : "off";
}

std::string ProgramText(const std::optional<TProgramImage>& Program) {
  if (!Program) return "none loaded";
  std::string Text;
  text_format::AppendDecimal(Text, Program->Words.size());
  Text += " words from 0x";
  text_format::AppendHex(Text, Program->Start, 4);
  return Text;
}

std::string FrameLine(std::uint64_t Offset, const std::string& Description) {
  std::string Line;
  AppendFrameLine(Line, Offset, Description);
  return Line;
}

void AppendFrameLine(std::string& Text, std::uint64_t Offset, std::string_view Description) {
  AppendOffset(Text, Offset);
  Text += ' ';
  Text += Description;
}

std::string ErrorLine(const TBoardError& Error) {
  std::string Line;
  AppendErrorLine(Line, Error);
  return Line;
}

void AppendErrorLine(std::string& Text, const TBoardError& Error) { AppendNoteLine(Text, Error, " error: "); }

std::string WarningLine(const TBoardError& Warning) {
  std::string Line;
  AppendWarningLine(Line, Warning);
  return Line;
}

void AppendWarningLine(std::string& Text, const TBoardError& Warning) { AppendNoteLine(Text, Warning, " warning: "); }

std::string StateReport(const TBoardState& State) {
  std::string Text = "address: ";
  Text += State.Address ? HexByte(*State.Address) : std::string("none seen");
  Text += "\nmute: " + MuteText(State.Muted) + "\n";
  Text += "monitor route: " + board_roles::MonitorRouteText(State.Coefficients) + "\n";
  Text += "coefficients: " + std::to_string(State.Coefficients.size()) + " written\n";
  for (const auto& [Index, Value] : State.Coefficients) Text += CoefficientLine(Index, Value);
  Text += "program: " + ProgramText(State.Program) + "\n";
  for (std::size_t Codec = 0; Codec < State.CodecRegisters.size(); ++Codec) {
    Text += "codec " + std::to_string(Codec) + ": " + std::to_string(State.CodecRegisters[Codec].size()) +
            " registers written\n";
    for (const auto& [Register, Value] : State.CodecRegisters[Codec]) Text += RegisterLine(Register, Value);
  }
  Text += "frames: " + std::to_string(State.CommandFrames) + " command, " + std::to_string(State.CodecFrames) +
          " codec";
  if (State.IgnoredFrames > 0) Text += ", " + std::to_string(State.IgnoredFrames) + " for another device (ignored)";
  Text += "\n";
  AppendNotes(Text, "errors", State.ErrorCount, State.Errors, ErrorLine);
  // The errors heading is printed even at zero, so a reader sees "errors: 0"; warnings take up a
  // line only when there are some.
  if (State.WarningCount > 0) AppendNotes(Text, "warnings", State.WarningCount, State.Warnings, WarningLine);
  return Text;
}

}  // namespace board_report
