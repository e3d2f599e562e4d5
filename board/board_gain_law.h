// The board's own reading of the mixer's gain law, for what the board shows
// and exports: which slider position, or which dB value of a gain command,
// gives a coefficient. Written apart from the mixer's gain law on purpose (a
// second reading, tested against the mixer's), from the same rules: the
// level (1000 - P) / 1000 rounded to single, the dB value 72 * level - 60
// rounded to single, that dB value limited to -60..+12, 10^(dB/20) rounded to
// single, times 2^24 rounded to an integer with ties to even. Pure functions.
#pragma once

#include <cstdint>
#include <optional>

namespace board_gain_law {

constexpr int PositionTop = 0;        // +12 dB
constexpr int PositionBottom = 1000;  // -60 dB
constexpr double DbTop = 12.0;
constexpr double DbBottom = -60.0;

// The coefficient that a slider at Position sends (Position within 0..1000).
std::int32_t CoefficientOfPosition(int Position);
// The coefficient that a gain command with Db sends: Db rounded to single,
// then the law from the dB value on.
std::int32_t CoefficientOfDb(double Db);
// The smallest position whose coefficient is Value exactly; none when no
// position gives Value.
std::optional<int> PositionOfCoefficient(std::int32_t Value);

}  // namespace board_gain_law
