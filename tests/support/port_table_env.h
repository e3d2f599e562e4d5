// Points the serial port table (VELQUOR_SERIAL_PORTS) at the given device
// paths for the lifetime of the object: paths[0] is COM1, paths[1] COM2, ...
// An empty path leaves that port number without a device. Under Wine the
// table is the prefix's COM port links (port_table_env_wine.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velquor::test {

// The device that the port dialog's tool tips and the messages show for port
// `port` when the table points it at `path`: the path on POSIX systems; on
// Windows the port's own name ("COM3"), which is all its users see.
inline std::string ShownDevice(int port, const std::string& path) {
#ifdef _WIN32
  (void)path;
  return "COM" + std::to_string(port);
#else
  (void)port;
  return path;
#endif
}

class ScopedPortTable {
public:
  explicit ScopedPortTable(const std::vector<std::string>& paths);
  ~ScopedPortTable();
  ScopedPortTable(const ScopedPortTable&) = delete;
  ScopedPortTable& operator=(const ScopedPortTable&) = delete;

private:
#ifdef _WIN32
  std::vector<std::string> FPrevious;
#else
  std::optional<std::string> FPrevious;
#endif
};

}  // namespace velquor::test
