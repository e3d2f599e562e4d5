// The fixture of the serial port module's tests: COM1 on a real
// pseudo-terminal whose far end the test reads and writes, as a board would.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "serial/simple232.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

namespace velquor::test {

inline std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Every test leaves the module Closed, whatever happened in it.
class Simple232Test : public ::testing::Test {
protected:
  void TearDown() override { ComClose(); }
  PseudoTerminal FBoard;
  ScopedPortTable FTable{{FBoard.DevicePath()}};
};

}  // namespace velquor::test
