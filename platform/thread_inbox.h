// Hands items from a library's own threads (MIDI's callbacks, the web
// server's workers) to the user-interface thread. The library's threads post
// into a bounded box and wake the receiver once when the box turns non-empty
// (the receiver queues itself an event); the user-interface thread takes
// everything waiting at once. An item beyond the box's capacity is not kept
// but counted, so that nothing is lost without the count showing it; the few
// items whose loss would leave the receiver wrong are posted past the bound.
// Plain C++ with a mutex: no Qt, nothing that waits but for the lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

template <typename T>
class TThreadInbox {
public:
  // Wake (may be empty) runs on the posting thread, without the box's lock held.
  TThreadInbox(std::size_t Capacity, std::function<void()> Wake) : FCapacity(Capacity), FWake(std::move(Wake)) {}

  // Any thread. Item is kept unless Capacity items wait already; it is then
  // counted in Dropped and let go.
  void Post(T Item) { Put(std::move(Item), false); }
  // Any thread. Item is kept however many wait (a page that joins or
  // leaves); it never counts in Dropped.
  void PostAlways(T Item) { Put(std::move(Item), true); }
  // The waiting items, oldest first; the box is empty afterwards.
  std::vector<T> TakeAll() {
    std::vector<T> taken;
    std::lock_guard lock(FLock);
    taken.swap(FItems);
    return taken;
  }
  // Items that found the box full, since it was made.
  std::uint64_t Dropped() const {
    std::lock_guard lock(FLock);
    return FDropped;
  }

private:
  void Put(T Item, bool Always) {
    bool wake = false;
    {
      std::lock_guard lock(FLock);
      if (!Always && FItems.size() >= FCapacity) {
        ++FDropped;
        return;
      }
      wake = FItems.empty();
      FItems.push_back(std::move(Item));
    }
    if (wake && FWake) FWake();
  }

  const std::size_t FCapacity;
  const std::function<void()> FWake;
  mutable std::mutex FLock;
  std::vector<T> FItems;
  std::uint64_t FDropped = 0;
};

}  // namespace platform
