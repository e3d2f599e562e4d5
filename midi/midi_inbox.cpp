#include "midi/midi_inbox.h"

namespace {
// A channel message is three bytes; a surface's host connection query 18.
constexpr std::size_t kMessageMax = 64;
}

TMidiInbox::TMidiInbox(std::size_t Capacity, std::function<void()> Wake)
    : FCapacity(Capacity), FWake(std::move(Wake)) {}

void TMidiInbox::Post(const unsigned char* Data, std::size_t Size) {
  if (Size == 0 || Size > kMessageMax) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FMessages.size() >= FCapacity) {
      ++FDropped;
      return;
    }
    wake = FMessages.empty();
    FMessages.emplace_back(reinterpret_cast<const char*>(Data), Size);
  }
  if (wake && FWake) FWake();
}

std::vector<std::string> TMidiInbox::TakeAll() {
  std::vector<std::string> taken;
  std::lock_guard<std::mutex> lock(FLock);
  taken.swap(FMessages);
  return taken;
}

std::uint64_t TMidiInbox::Dropped() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FDropped;
}
