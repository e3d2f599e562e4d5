/*
 * Speaks the client half of a WebSocket by hand over a blocking loopback socket. The constructor
 * connects, sends the upgrade request and, when the reply's status is 101, starts a thread that
 * reads frames until the connection ends or the object is destroyed. Text payloads go to the
 * callback on that thread, which also answers pings. Text and pongs may thus leave from two
 * threads, and SendFrame's lock keeps their frames apart.
 */
#include "bench/remote_page_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>

namespace {

bool ReadExactly(int Socket, char* Data, std::size_t Size) {
  while (Size > 0) {
    const ssize_t got = recv(Socket, Data, Size, 0);
    if (got <= 0) return false;
    Data += got;
    Size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int Socket, const std::string& Data) {
  std::size_t sent = 0;
  while (sent < Data.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the process.
    const ssize_t put = send(Socket, Data.data() + sent, Data.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return false;
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

TRemotePageClient::TRemotePageClient(int Port, const std::string& Token, TOnText OnText) : FOnText(std::move(OnText)) {
  FSocket = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  // Without TCP_NODELAY a small frame could wait for the acknowledgement of earlier data, and that
  // wait would enter the measured latencies.
  setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(Port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
  const std::string host = "127.0.0.1:" + std::to_string(Port);
  const std::string request = "GET /ws?token=" + Token + " HTTP/1.1\r\nHost: " + host +
                              "\r\nOrigin: http://" + host +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (!WriteAll(FSocket, request)) return;
  // The reply's head, a byte at a time up to its blank line.
  std::string head;
  // Reading single bytes stops exactly after the blank line, so a frame sent right behind the head
  // is left for Read.
  char c = 0;
  while (head.size() < 4096 && ReadExactly(FSocket, &c, 1)) {
    head.push_back(c);
    if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) break;
  }
  FConnected = head.rfind("HTTP/1.1 101", 0) == 0;
  if (FConnected) FReader = std::thread([this] { Read(); });
}

TRemotePageClient::~TRemotePageClient() {
  // Shutdown wakes a recv that is blocking in Read, so the join can end. The descriptor is closed
  // only after the join, since its number could otherwise be reused while the thread still reads
  // from it.
  FStopping = true;
  if (FSocket >= 0) shutdown(FSocket, SHUT_RDWR);
  if (FReader.joinable()) FReader.join();
  if (FSocket >= 0) close(FSocket);
}

void TRemotePageClient::Send(const std::string& Text) { SendFrame(1, Text); }

void TRemotePageClient::SendFrame(int Opcode, const std::string& Payload) {
  static thread_local std::mt19937 random{std::random_device{}()};
  const std::uint32_t mask = random();
  std::string frame;
  frame.push_back(static_cast<char>(0x80 | Opcode));
  if (Payload.size() < 126) {
    frame.push_back(static_cast<char>(0x80 | Payload.size()));
  } else {
    // 126 announces a length in the next two bytes, high byte first: 200 bytes give FE 00 C8.
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(Payload.size() >> 8));
    frame.push_back(static_cast<char>(Payload.size() & 0xFF));
  }
  // A client's frames are masked: each byte XORed with the key's byte at its index modulo 4.
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>(mask >> (8 * i)));
  for (std::size_t i = 0; i < Payload.size(); ++i) {
    frame.push_back(static_cast<char>(Payload[i] ^ static_cast<char>(mask >> (8 * (i & 3)))));
  }
  std::lock_guard lock(FSending);
  WriteAll(FSocket, frame);
}

void TRemotePageClient::Read() {
  std::string payload;
  while (!FStopping) {
    unsigned char head[2];
    if (!ReadExactly(FSocket, reinterpret_cast<char*>(head), 2)) return;
    std::uint64_t size = head[1] & 0x7F;
    if (size == 126 || size == 127) {
      unsigned char extended[8];
      const int bytes = size == 126 ? 2 : 8;
      if (!ReadExactly(FSocket, reinterpret_cast<char*>(extended), bytes)) return;
      size = 0;
      for (int i = 0; i < bytes; ++i) size = (size << 8) | extended[i];
    }
    payload.resize(size);
    if (size > 0 && !ReadExactly(FSocket, payload.data(), size)) return;
    const int opcode = head[0] & 0x0F;
    if (opcode == 9) SendFrame(10, payload);
    if (opcode == 8) return;
    if (opcode == 1) FOnText(payload);
  }
}
