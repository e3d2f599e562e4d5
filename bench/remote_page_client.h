// A page's side of the mixer's WebSocket for the benchmarks, over a plain
// POSIX socket: the handshake a browser sends (Host, Origin and the token as
// the page gives them), masked text frames out, and a thread that hands
// every text message in to a callback (on that thread). Pings are answered.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TRemotePageClient {
public:
  using TOnText = std::function<void(const std::string& Text)>;

  // Connects to 127.0.0.1:Port with Token; Connected() tells whether the
  // server upgraded the connection.
  TRemotePageClient(int Port, const std::string& Token, TOnText OnText);
  ~TRemotePageClient();
  TRemotePageClient(const TRemotePageClient&) = delete;
  TRemotePageClient& operator=(const TRemotePageClient&) = delete;

  bool Connected() const { return FConnected; }
  void Send(const std::string& Text);

private:
  void SendFrame(int Opcode, const std::string& Payload);
  void Read();

  int FSocket = -1;
  bool FConnected = false;
  TOnText FOnText;
  std::mutex FSending;
  std::atomic<bool> FStopping{false};
  std::thread FReader;
};
