/*
 * Speaks the client side of a line protocol over blocking loopback TCP sockets: connect, send one
 * request line, read one answer line, then go on using the socket for raw bytes or close it. The
 * socket travels as a std::uintptr_t, so the interface needs no Winsock header, and the caller
 * owns it from connect to disconnect.
 */
#include "tests/support/wine_port_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <stdexcept>

namespace velquor::test {

namespace {

void StartWinsock() {
  // The static initialiser runs once, so WSAStartup is not repeated for later connections, and a
  // failure is remembered: later calls throw too.
  static const bool Started = [] {
    WSADATA Data;
    return WSAStartup(MAKEWORD(2, 2), &Data) == 0;
  }();
  if (!Started) throw std::runtime_error("Winsock did not start");
}

}  // namespace

std::uintptr_t ConnectToPortServer() {
  StartWinsock();
  const char* Port = std::getenv("VELQUOR_WINE_PORT_SERVER");
  if (!Port || !*Port)
    throw std::runtime_error("VELQUOR_WINE_PORT_SERVER is not set: run the Windows tests with script/test-windows");
  SOCKET Socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(static_cast<u_short>(std::atoi(Port)));
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (Socket == INVALID_SOCKET || connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
    if (Socket != INVALID_SOCKET) closesocket(Socket);
    throw std::runtime_error("the Wine port server does not answer");
  }
  // With Nagle's algorithm off, small writes go out at once instead of waiting until earlier data
  // is acknowledged.
  const BOOL NoDelay = TRUE;
  setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&NoDelay), sizeof NoDelay);
  return static_cast<std::uintptr_t>(Socket);
}

std::string AskPortServer(std::uintptr_t Socket, const std::string& Request) {
  const char* Token = std::getenv("VELQUOR_WINE_PORT_TOKEN");
  const std::string Line = std::string(Token ? Token : "") + " " + Request + "\n";
  if (send(static_cast<SOCKET>(Socket), Line.data(), static_cast<int>(Line.size()), 0) != static_cast<int>(Line.size()))
    throw std::runtime_error("the Wine port server went away");
  // Byte by byte, so that nothing after the answer line is taken.
  std::string Answer;
  char Byte = 0;
  while (recv(static_cast<SOCKET>(Socket), &Byte, 1, 0) == 1) {
    if (Byte == '\n') return Answer;
    Answer += Byte;
  }
  throw std::runtime_error("the Wine port server went away");
}

void DisconnectFromPortServer(std::uintptr_t Socket) { closesocket(static_cast<SOCKET>(Socket)); }

}  // namespace velquor::test
