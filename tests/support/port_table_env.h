// Points the serial port table (VELQUOR_SERIAL_PORTS) at the given device
// paths for the lifetime of the object: paths[0] is COM1, paths[1] COM2, ...
// An empty path leaves that port number without a device.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velquor::test {

class ScopedPortTable {
public:
  explicit ScopedPortTable(const std::vector<std::string>& paths);
  ~ScopedPortTable();
  ScopedPortTable(const ScopedPortTable&) = delete;
  ScopedPortTable& operator=(const ScopedPortTable&) = delete;

private:
  std::optional<std::string> FPrevious;
};

}  // namespace velquor::test
