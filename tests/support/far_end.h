// The board's side of a pseudo-terminal worked by a thread of its own, so the
// mixer's side can block in its writes or its poll meanwhile.
// TFarEndDrain reads everything that arrives, keeping it or only counting it,
// as a board that listens. TFarEndFlood writes a byte pattern (every value,
// 0x1B included) as fast as the line takes it, as a board that babbles.
// Both watch a stop flag at least every 20 ms, so stopping (or destroying)
// them never waits on the line. They rely only on the master descriptor,
// which they do not own and which must outlive them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace velquor::faults {

class TFarEndDrain {
public:
  // Starts reading MasterFd; Keep decides whether Take() gets the bytes.
  TFarEndDrain(int MasterFd, bool Keep);
  ~TFarEndDrain();
  TFarEndDrain(const TFarEndDrain&) = delete;
  TFarEndDrain& operator=(const TFarEndDrain&) = delete;

  // Bytes read so far.
  std::uint64_t Bytes() const { return FBytes.load(); }
  // The bytes kept since the last Take (empty when not keeping).
  std::string Take();
  // Waits until the line has been quiet for QuietMs or TotalMs have passed;
  // true when it went quiet.
  bool WaitQuiet(int QuietMs, int TotalMs) const;
  // Stops reading; idempotent.
  void Stop();

private:
  void Run(int MasterFd, bool Keep);

  std::atomic<bool> FStop{false};
  std::atomic<std::uint64_t> FBytes{0};
  std::mutex FMutex;
  std::string FKept;
  std::thread FThread;
};

class TFarEndFlood {
public:
  // Starts writing Count bytes to MasterFd (made non-blocking meanwhile).
  TFarEndFlood(int MasterFd, std::uint64_t Count);
  ~TFarEndFlood();
  TFarEndFlood(const TFarEndFlood&) = delete;
  TFarEndFlood& operator=(const TFarEndFlood&) = delete;

  // Bytes the line has taken so far.
  std::uint64_t Written() const { return FWritten.load(); }
  // All Count bytes were taken, or the line failed, or Stop was called.
  bool Finished() const { return FFinished.load(); }
  // Stops writing; idempotent. Restores the descriptor's blocking mode.
  void Stop();

private:
  void Run(int MasterFd, std::uint64_t Count);

  int FMasterFd;
  int FSavedFlags;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FFinished{false};
  std::atomic<std::uint64_t> FWritten{0};
  std::thread FThread;
};

}  // namespace velquor::faults
