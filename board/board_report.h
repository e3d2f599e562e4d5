// The board's state and its frames as lines of text, for the trace of the
// live mode and for decoding a saved capture: one line per frame or error,
// and a report of the final state. Relies on board_roles for the meaning of
// the numbers. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/board_model.h"

namespace board_report {

// "@000123 mute on": a frame at its stream offset; the Append form adds it to Text.
std::string FrameLine(std::uint64_t Offset, const std::string& Description);
void AppendFrameLine(std::string& Text, std::uint64_t Offset, std::string_view Description);
// "@000012 error: ...".
std::string ErrorLine(const TBoardError& Error);
void AppendErrorLine(std::string& Text, const TBoardError& Error);
// "@000012 warning: ...".
std::string WarningLine(const TBoardError& Warning);
void AppendWarningLine(std::string& Text, const TBoardError& Warning);
// "on (output muted)", "off", or "not set" before any mute frame.
std::string MuteText(const std::optional<bool>& Muted);
// "43 words from 0x0000", or "none loaded".
std::string ProgramText(const std::optional<TProgramImage>& Program);
// Several lines, each ending in '\n': address, mute, monitor route, the
// coefficients written (role, value, hex, dB), the program, both codecs'
// registers with their roles, the frame, error and warning counts and the
// errors and warnings kept.
std::string StateReport(const TBoardState& State);

}  // namespace board_report
