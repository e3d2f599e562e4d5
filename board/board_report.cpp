#include "board/board_report.h"

#include <cstdio>

#include "board/board_roles.h"

namespace board_report {

namespace {

std::string OffsetText(std::uint64_t Offset) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "@%06llu", static_cast<unsigned long long>(Offset));
  return Text;
}

std::string CoefficientLine(int Index, std::int32_t Value) {
  char Text[160];
  std::snprintf(Text, sizeof Text, "  %3d  %-30s %11d  %s  %s\n", Index, board_roles::CoefficientRole(Index).c_str(),
                static_cast<int>(Value), board_roles::Hex32(static_cast<std::uint32_t>(Value)).c_str(),
                board_roles::GainDbText(Value).c_str());
  return Text;
}

std::string RegisterLine(int Register, int Value) {
  char Text[128];
  std::snprintf(Text, sizeof Text, "  R%-3d %-32s %s (%d)\n", Register, board_roles::RegisterRole(Register).c_str(),
                board_roles::HexRegister(Value).c_str(), Value);
  return Text;
}

}  // namespace

std::string MuteText(const std::optional<bool>& Muted) {
  if (!Muted) return "not set";
  return *Muted ? "on (output muted)" : "off";
}

std::string ProgramText(const std::optional<TProgramImage>& Program) {
  if (!Program) return "none loaded";
  char Text[64];
  std::snprintf(Text, sizeof Text, "%zu words from 0x%04X", Program->Words.size(), static_cast<unsigned>(Program->Start));
  return Text;
}


std::string FrameLine(std::uint64_t Offset, const std::string& Description) {
  return OffsetText(Offset) + " " + Description;
}

std::string ErrorLine(const TBoardError& Error) { return OffsetText(Error.Offset) + " error: " + Error.Message; }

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
          " codec\n";
  Text += "errors: " + std::to_string(State.ErrorCount) + "\n";
  for (const TBoardError& Error : State.Errors) Text += "  " + ErrorLine(Error) + "\n";
  if (State.ErrorCount > State.Errors.size())
    Text += "  (" + std::to_string(State.ErrorCount - State.Errors.size()) + " more not kept)\n";
  return Text;
}

}  // namespace board_report
