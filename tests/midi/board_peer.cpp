/*
 * The reader thread only gathers bytes under the lock. State() swaps them out and decodes them on
 * the caller's thread, outside the lock, so the model belongs to whichever single thread calls
 * State().
 */
#include "tests/midi/board_peer.h"

#include <poll.h>
#include <unistd.h>

namespace velquor::test {

namespace {
constexpr int kPollMs = 5;
}

BoardPeer::BoardPeer(int MasterFd) : FMaster(MasterFd), FReader([this] { Drain(); }) {}

BoardPeer::~BoardPeer() {
  // Set before the join: Drain() looks at the flag again after a poll of 5 ms at most.
  FStop = true;
  FReader.join();
}

void BoardPeer::Drain() {
  char buffer[4096];
  while (!FStop) {
    pollfd fd{FMaster, POLLIN, 0};
    if (poll(&fd, 1, kPollMs) <= 0 || !(fd.revents & POLLIN)) continue;
    const ssize_t got = read(FMaster, buffer, sizeof buffer);
    if (got <= 0) continue;
    std::lock_guard<std::mutex> lock(FLock);
    FArrived.append(buffer, static_cast<std::size_t>(got));
    FBytes += static_cast<std::uint64_t>(got);
  }
}

const TBoardState& BoardPeer::State() {
  std::string arrived;
  {
    std::lock_guard<std::mutex> lock(FLock);
    arrived.swap(FArrived);
  }
  FModel.Feed(arrived);
  return FModel.State();
}

}  // namespace velquor::test
