// Byte strings written as hex for tests: "1B 00 F1" <-> bytes.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

namespace velquor::test {

// "1B 00 F1" as three bytes; blanks and '|' separate the pairs.
inline std::string Bytes(const std::string& Hex) {
  std::string Result;
  std::string Clean;
  for (char C : Hex)
    if (C != '|') Clean += C;
  std::istringstream In(Clean);
  std::string Pair;
  while (In >> Pair) Result.push_back(static_cast<char>(std::stoi(Pair, nullptr, 16)));
  return Result;
}

// The bytes as upper-case hex pairs separated by blanks.
inline std::string Hex(const std::string& Data) {
  std::string Text;
  char Pair[4];
  for (unsigned char Byte : Data) {
    std::snprintf(Pair, sizeof Pair, "%02X ", Byte);
    Text += Pair;
  }
  if (!Text.empty()) Text.pop_back();
  return Text;
}

}  // namespace velquor::test
