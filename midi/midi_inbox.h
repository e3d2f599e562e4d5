// Hands MIDI messages from the MIDI API's thread to the user-interface
// thread. The API thread posts each message into a bounded box and wakes the
// receiver once when the box turns non-empty (the receiver queues itself an
// event); the user-interface thread takes everything waiting at once. A
// burst beyond the box's capacity is not stored but counted, so that no
// message is lost without the count showing it. Plain C++ with a mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class TMidiInbox {
public:
  // Wake runs on the posting thread, without the box's lock held.
  TMidiInbox(std::size_t Capacity, std::function<void()> Wake);

  // Any thread. System exclusive messages longer than a Mackie Control
  // surface's handshake needs are not kept and not counted.
  void Post(const unsigned char* Data, std::size_t Size);
  // The waiting messages, oldest first; the box is empty afterwards.
  std::vector<std::string> TakeAll();
  // Messages that found the box full, since the start.
  std::uint64_t Dropped() const;

private:
  const std::size_t FCapacity;
  std::function<void()> FWake;
  mutable std::mutex FLock;
  std::vector<std::string> FMessages;
  std::uint64_t FDropped = 0;
};
