#include "board/board_gain_law.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace board_gain_law {
namespace {

constexpr double PositionSpan = PositionBottom - PositionTop;
constexpr double DbSpan = DbTop - DbBottom;
constexpr int CoefficientShift = 24;  // 8.24 fixed point

// The law from a dB value already rounded to single.
std::int32_t CoefficientOfSingleDb(float Db) {
  if (Db > static_cast<float>(DbTop)) Db = static_cast<float>(DbTop);
  if (!(Db >= static_cast<float>(DbBottom))) Db = static_cast<float>(DbBottom);  // a NaN as well
  const float Linear = static_cast<float>(std::pow(10.0, static_cast<double>(Db) / 20.0));
  // Exact: a single times a power of two. nearbyint rounds ties to even.
  return static_cast<std::int32_t>(std::nearbyint(std::ldexp(static_cast<double>(Linear), CoefficientShift)));
}

// Every position's coefficient; the law falls from top to bottom.
const std::array<std::int32_t, PositionBottom + 1>& PositionTable() {
  static const auto Table = [] {
    std::array<std::int32_t, PositionBottom + 1> Values{};
    for (int Position = PositionTop; Position <= PositionBottom; ++Position) {
      const float Level = static_cast<float>(1.0 - Position / PositionSpan);
      const float Db = static_cast<float>(DbSpan * static_cast<double>(Level) + DbBottom);
      Values[static_cast<std::size_t>(Position)] = CoefficientOfSingleDb(Db);
    }
    return Values;
  }();
  return Table;
}

}  // namespace

std::int32_t CoefficientOfPosition(int Position) {
  return PositionTable()[static_cast<std::size_t>(std::clamp(Position, PositionTop, PositionBottom))];
}

std::int32_t CoefficientOfDb(double Db) { return CoefficientOfSingleDb(static_cast<float>(Db)); }

std::optional<int> PositionOfCoefficient(std::int32_t Value) {
  const auto& Table = PositionTable();
  // Falling values: the first not above Value.
  const auto Found = std::lower_bound(Table.begin(), Table.end(), Value, std::greater<>());
  if (Found == Table.end() || *Found != Value) return std::nullopt;
  return static_cast<int>(Found - Table.begin());
}

}  // namespace board_gain_law
