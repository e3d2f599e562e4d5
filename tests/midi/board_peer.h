// The board's side of the mixer's line in the MIDI tests: a thread drains
// the pseudo-terminal's far end (so that the mixer never blocks on it), and
// the virtual board's model decodes everything that arrived.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "board/board_model.h"

namespace velquor::test {

class BoardPeer {
public:
  explicit BoardPeer(int MasterFd);
  ~BoardPeer();
  // The board after every byte that has arrived so far.
  const TBoardState& State();
  // Command frames decoded so far.
  std::uint64_t CommandFrames() { return State().CommandFrames; }
  std::uint64_t Bytes() const { return FBytes; }

private:
  void Drain();

  int FMaster;
  std::atomic<bool> FStop{false};
  std::atomic<std::uint64_t> FBytes{0};
  std::mutex FLock;
  std::string FArrived;
  TBoardModel FModel;
  std::thread FReader;
};

}  // namespace velquor::test
