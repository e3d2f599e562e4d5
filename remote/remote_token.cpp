/*
 * Makes, checks and compares the page's tokens; the three functions share one form, two
 * hexadecimal digits for each of kTokenBytes.
 */
#include "remote/remote_token.h"

#include <QRandomGenerator>
#include <array>
#include <cstdint>

namespace {
constexpr std::size_t kTokenBytes = 16;  // 128 bits
constexpr char kHexDigits[] = "0123456789abcdef";
}  // namespace

std::string NewRemoteToken() {
  std::array<std::uint32_t, kTokenBytes / 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  std::string token;
  token.reserve(kTokenBytes * 2);
  for (std::uint32_t word : words) {
    // Highest digit first, leading zeros kept: 0x0000002f gives "0000002f", so four words fill 32
    // digits.
    for (int shift = 28; shift >= 0; shift -= 4) token.push_back(kHexDigits[(word >> shift) & 0xF]);
  }
  return token;
}

bool IsRemoteToken(std::string_view Text) {
  if (Text.size() != kTokenBytes * 2) return false;
  for (char c : Text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool SameRemoteToken(std::string_view Given, std::string_view Expected) {
  // Every byte of the expected token is looked at whatever Given holds.
  unsigned difference = Given.size() == Expected.size() ? 0U : 1U;
  for (std::size_t i = 0; i < Expected.size(); ++i) {
    // Past its end Given reads as zero, which keeps the loop at Expected's length; the size check
    // has already marked the difference.
    const unsigned char given = i < Given.size() ? static_cast<unsigned char>(Given[i]) : 0U;
    difference |= given ^ static_cast<unsigned char>(Expected[i]);
  }
  // An empty Expected matches nothing, not even an empty Given.
  return difference == 0 && !Expected.empty();
}
