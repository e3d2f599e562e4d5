// The port table of the Windows tests under Wine: Wine finds COMn through the
// link dosdevices/comN of its prefix, which the Linux port server
// (wine_port_server.h) points at the device paths given. Each port linked is
// also entered in the system's device map of serial ports, as the driver of
// a port that appears does on Windows, so that the list of existing ports
// (platform::ExistingPortNumbers) has it; Wine itself fills the map only when
// it starts. The tables nest: each object puts back the one before it.
#include "tests/support/port_table_env.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "tests/support/wine_port_server.h"

namespace velquor::test {

namespace {

constexpr const char* kSerialMap = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

std::vector<std::string>& CurrentTable() {
  static std::vector<std::string> Table;
  return Table;
}

// The value that stands for the test's port `Port` in the device map.
std::string MapValueName(int Port) { return "\\Device\\VelquorTest" + std::to_string(Port); }

void MapPort(int Port, bool Present) {
  HKEY Map = nullptr;
  // The map lives in the volatile part of the registry: so must its keys.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSerialMap, 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &Map,
                      nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("port table: the device map of serial ports cannot be written");
  const std::string Name = MapValueName(Port);
  const std::string Data = "COM" + std::to_string(Port);
  LONG Result = Present ? RegSetValueExA(Map, Name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(Data.c_str()),
                                         static_cast<DWORD>(Data.size() + 1))
                        : RegDeleteValueA(Map, Name.c_str());
  RegCloseKey(Map);
  if (Result != ERROR_SUCCESS && !(Result == ERROR_FILE_NOT_FOUND && !Present))
    throw std::runtime_error("port table: COM" + std::to_string(Port) + " not entered in the device map");
}

void Apply(const std::vector<std::string>& Paths) {
  // Every port of the new table, and every port of the old one that it drops.
  const std::size_t Ports = std::max(Paths.size(), CurrentTable().size());
  for (std::size_t Index = 0; Index < Ports; ++Index) {
    const int Port = static_cast<int>(Index) + 1;
    const bool Present = Index < Paths.size() && !Paths[Index].empty();
    const std::string Request = Present ? "link " + std::to_string(Port) + " " + Paths[Index]
                                        : "unlink " + std::to_string(Port);
    const std::uintptr_t Socket = ConnectToPortServer();
    const std::string Answer = AskPortServer(Socket, Request);
    DisconnectFromPortServer(Socket);
    if (Answer != "ok") throw std::runtime_error("port table: " + Request + ": " + Answer);
    MapPort(Port, Present);
  }
  CurrentTable() = Paths;
}

}  // namespace

ScopedPortTable::ScopedPortTable(const std::vector<std::string>& paths) : FPrevious(CurrentTable()) { Apply(paths); }

ScopedPortTable::~ScopedPortTable() { Apply(FPrevious); }

}  // namespace velquor::test
