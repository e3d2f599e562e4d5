// What the mixer has to tell one page, kept in order until that page's
// connection takes it. A thread of the outbox's own does the writing, so
// that a page that reads slowly or not at all holds up nobody else: the
// user-interface thread only appends (never waits for the network), and a
// page with more than kRemoteOutboxLimit bytes waiting is dropped: what it
// had waiting is discarded and its connection is closed (1008).
//
// Write and CloseWith run on the outbox's thread and may block (civetweb
// gives up a write after its timeout and reports failure); after a failed
// write nothing more is written. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

constexpr std::size_t kRemoteOutboxLimit = 1024 * 1024;

// WebSocket close codes the server sends.
constexpr int kCloseUnsupportedData = 1003;
constexpr int kCloseInvalidPayload = 1007;
constexpr int kClosePolicy = 1008;
constexpr int kCloseTooBig = 1009;
constexpr int kCloseGoingAway = 1001;

class TRemoteOutbox {
public:
  using TText = std::shared_ptr<const std::string>;
  // Sends one text message; false when the connection did not take it.
  using TWrite = std::function<bool(const std::string& Text)>;
  // Sends a close frame with Code.
  using TCloseWith = std::function<void(int Code)>;

  TRemoteOutbox(TWrite Write, TCloseWith CloseWith, std::size_t Limit = kRemoteOutboxLimit);
  // Stop, then frees the outbox.
  ~TRemoteOutbox();
  TRemoteOutbox(const TRemoteOutbox&) = delete;
  TRemoteOutbox& operator=(const TRemoteOutbox&) = delete;

  // Appends Text. False when the outbox takes nothing more: it was closed,
  // a write failed, or Text would bring it over its limit (it is dropped
  // now: the close frame 1008 is the last thing it sends).
  bool Push(TText Text);
  // After what is waiting, a close frame with Code; nothing after it.
  void Close(int Code);
  // Ends the thread after the write under way, if any, and discards what
  // is waiting; nothing is written afterwards and Push takes nothing more.
  // Called before the connection goes away. Any thread but the outbox's.
  void Stop();
  // True once the outbox takes nothing more (closed, dropped, failed, stopped).
  bool Finished() const;
  // Bytes waiting now.
  std::size_t Waiting() const;

private:
  void Run();

  const TWrite FWrite;
  const TCloseWith FCloseWith;
  const std::size_t FLimit;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TText> FTexts;
  std::size_t FBytes = 0;
  int FCloseCode = 0;  // 0 while open
  bool FFailed = false;
  bool FStopping = false;
  std::mutex FJoinLock;
  std::thread FThread;
};
