// COM1 for a benchmark: a real pseudo-terminal in the port table whose far
// end a thread reads as fast as the bytes come, as a board that listens, so
// the mixer's writes never wait on a full line. Relies on the tests'
// pseudo-terminal, port table and far-end helpers.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/far_end.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

namespace velquor::bench {

class TDrainedPort {
public:
  // Keep decides whether Take() gets the bytes or they are only counted.
  explicit TDrainedPort(bool Keep = false);

  // The device the mixer opens as COM1.
  const std::string& DevicePath() const { return FBoard.DevicePath(); }
  // Bytes that reached the far end, once the line has been quiet a moment.
  std::uint64_t SettledBytes();
  // The bytes kept so far, once the line has been quiet a moment.
  std::string Take();

private:
  velquor::test::PseudoTerminal FBoard;
  velquor::test::ScopedPortTable FTable{{FBoard.DevicePath()}};
  velquor::faults::TFarEndDrain FDrain;
};

}  // namespace velquor::bench
