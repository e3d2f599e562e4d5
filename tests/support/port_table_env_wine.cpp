// The port table of the Windows tests under Wine: Wine finds COMn through the
// link dosdevices/comN of its prefix, which the Linux port server
// (wine_port_server.h) points at the device paths given. The tables nest:
// each object puts back the one before it.
#include "tests/support/port_table_env.h"

#include <stdexcept>

#include "tests/support/wine_port_server.h"

namespace velquor::test {

namespace {

// The ports a table can name, as in the port dialog.
constexpr int kPorts = 9;

std::vector<std::string>& CurrentTable() {
  static std::vector<std::string> Table;
  return Table;
}

void Apply(const std::vector<std::string>& Paths) {
  for (int Port = 1; Port <= kPorts; ++Port) {
    const std::size_t Index = static_cast<std::size_t>(Port - 1);
    const std::string Request = Index < Paths.size() && !Paths[Index].empty()
                                    ? "link " + std::to_string(Port) + " " + Paths[Index]
                                    : "unlink " + std::to_string(Port);
    const std::uintptr_t Socket = ConnectToPortServer();
    const std::string Answer = AskPortServer(Socket, Request);
    DisconnectFromPortServer(Socket);
    if (Answer != "ok") throw std::runtime_error("port table: " + Request + ": " + Answer);
  }
  CurrentTable() = Paths;
}

}  // namespace

ScopedPortTable::ScopedPortTable(const std::vector<std::string>& paths) : FPrevious(CurrentTable()) { Apply(paths); }

ScopedPortTable::~ScopedPortTable() { Apply(FPrevious); }

}  // namespace velquor::test
