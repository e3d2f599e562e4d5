/*
 * Collects events under a mutex until one reader takes them all by swapping the vector out. Post
 * wakes only on the step from empty to non-empty, so the reader must empty the box to be woken
 * again.
 */
#include "remote/remote_inbox.h"

TRemoteInbox::TRemoteInbox(std::size_t Capacity, std::function<void()> Wake)
    : FCapacity(Capacity), FWake(std::move(Wake)) {}

void TRemoteInbox::Post(TRemoteEvent Event) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(FLock);
    if (Event.Kind == TRemoteEvent::TKind::Message && FEvents.size() >= FCapacity) {
      ++FDropped;
      return;
    }
    wasEmpty = FEvents.empty();
    FEvents.push_back(std::move(Event));
  }
  if (wasEmpty) FWake();
}

std::vector<TRemoteEvent> TRemoteInbox::TakeAll() {
  std::lock_guard lock(FLock);
  std::vector<TRemoteEvent> events;
  events.swap(FEvents);
  return events;
}

std::uint64_t TRemoteInbox::Dropped() const {
  std::lock_guard lock(FLock);
  return FDropped;
}
