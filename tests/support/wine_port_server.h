// The client side of velquor_wine_ports (tests/wine), the Linux server that
// makes pseudo-terminals and COM port links for the Windows tests under Wine.
// The test harness starts it and names its loopback TCP port in the variable
// VELQUOR_WINE_PORT_SERVER and the run's secret, which every request carries,
// in VELQUOR_WINE_PORT_TOKEN.
#pragma once

#include <cstdint>
#include <string>

namespace velquor::test {

// A connected socket to the server; throws std::runtime_error when the
// variable is not set or the server does not answer.
std::uintptr_t ConnectToPortServer();

// Sends one request line (without its newline) and returns the answer line
// (without its newline); throws std::runtime_error when the connection fails.
std::string AskPortServer(std::uintptr_t Socket, const std::string& Request);

void DisconnectFromPortServer(std::uintptr_t Socket);

}  // namespace velquor::test
