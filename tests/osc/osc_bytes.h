// OSC datagrams written out byte by byte for the tests, independent of liblo
// and of the mixer's reader: padded strings, big-endian numbers, messages
// and bundles, so that a test can also write what is not OSC.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace velquor::test {

// S padded with zeros to a multiple of four, at least one zero.
inline std::string OscString(const std::string& S) {
  std::string out = S;
  out.push_back('\0');
  while (out.size() % 4 != 0) out.push_back('\0');
  return out;
}

inline std::string OscInt(std::int32_t Value) {
  const auto bits = static_cast<std::uint32_t>(Value);
  return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
          static_cast<char>(bits)};
}

inline std::string OscFloat(float Value) {
  std::int32_t bits = 0;
  std::memcpy(&bits, &Value, sizeof bits);
  return OscInt(bits);
}

inline std::string OscInt64(std::int64_t Value) {
  return OscInt(static_cast<std::int32_t>(Value >> 32)) + OscInt(static_cast<std::int32_t>(Value & 0xFFFFFFFF));
}

inline std::string OscDouble(double Value) {
  std::int64_t bits = 0;
  std::memcpy(&bits, &Value, sizeof bits);
  return OscInt64(bits);
}

// A message: Path, the type tags (without the comma), the arguments' bytes.
inline std::string OscMessage(const std::string& Path, const std::string& Types = "", const std::string& Arguments = "") {
  return OscString(Path) + OscString("," + Types) + Arguments;
}

// A bundle of Elements (messages or bundles), its time tag "now".
inline std::string OscBundle(std::initializer_list<std::string> Elements) {
  std::string out = OscString("#bundle") + OscInt(0) + OscInt(1);
  for (const std::string& element : Elements) out += OscInt(static_cast<std::int32_t>(element.size())) + element;
  return out;
}

}  // namespace velquor::test
