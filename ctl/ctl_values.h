// The numbers that velquor_ctl reads from its command words: dB values,
// slider positions, milliseconds and the device address. Read the same in
// every locale (a point is the decimal separator; a comma separates
// commands). Each call returns false with Error the reason, naming the word,
// and leaves its result unchanged then. Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A decimal number with an optional sign and fraction: "-6", "+3.5", "0.25",
// ".5"; What names it in Error ("dB value"). Any size the double range
// holds; the gain law limits it afterwards.
bool ParseDecimal(std::string_view Word, const char* What, double& Value, std::string& Error);

// A whole number of decimal digits from Min to Max; What names it in Error
// ("slider position").
bool ParseWholeNumber(std::string_view Word, long Min, long Max, const char* What, long& Value,
                      std::string& Error);

// A byte from 0 to 255, in decimal ("241") or hex with 0x ("0xF1").
bool ParseByte(std::string_view Word, std::uint8_t& Value, std::string& Error);
