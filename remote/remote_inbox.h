// Hands what the web server's threads see (a page joined, a message, a page
// left) to the user-interface thread, where it is checked and applied. The
// server's threads post into a bounded box and wake the receiver once when
// the box turns non-empty; the user-interface thread takes everything
// waiting at once. Messages beyond the box's capacity are counted and not
// kept (a page's joining and leaving always are). Plain C++ with a mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct TRemoteEvent {
  enum class TKind { Joined, Message, Left };
  TKind Kind = TKind::Message;
  int Client = 0;
  std::string Text;  // Message
};

class TRemoteInbox {
public:
  // Wake runs on the posting thread, without the box's lock held.
  TRemoteInbox(std::size_t Capacity, std::function<void()> Wake);

  // Any thread.
  void Post(TRemoteEvent Event);
  // The waiting events, oldest first; the box is empty afterwards.
  std::vector<TRemoteEvent> TakeAll();
  // Messages that found the box full, since the start.
  std::uint64_t Dropped() const;

private:
  const std::size_t FCapacity;
  std::function<void()> FWake;
  mutable std::mutex FLock;
  std::vector<TRemoteEvent> FEvents;
  std::uint64_t FDropped = 0;
};
