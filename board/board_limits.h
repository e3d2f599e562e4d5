// The bounds of everything the board keeps, whatever the input: the longest
// payload and codec frame it decodes, the longest program image, the number
// of bits it counts into a codec word and of errors it keeps with their
// text. One place, so that the fuzz build (VELQUOR_BOARD_SMALL_LIMITS) can
// make them small and reach the code beyond each bound with small inputs;
// every program and test of the board uses the full ones. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>

namespace board_limits {

#ifdef VELQUOR_BOARD_SMALL_LIMITS
inline constexpr std::size_t PayloadBytes = 512;
inline constexpr std::size_t LineStates = 256;
inline constexpr std::size_t ProgramWords = 32;
inline constexpr std::uint32_t CountedBits = 20;
inline constexpr std::size_t StoredErrors = 8;
#else
// A program load of 65536 words and more fits a payload.
inline constexpr std::size_t PayloadBytes = 1u << 20;
inline constexpr std::size_t LineStates = 1u << 20;
inline constexpr std::size_t ProgramWords = 65536;
inline constexpr std::uint32_t CountedBits = 1u << 20;
inline constexpr std::size_t StoredErrors = 1000;
#endif

}  // namespace board_limits
