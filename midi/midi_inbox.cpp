#include "midi/midi_inbox.h"

namespace {
// A channel message is three bytes; a surface's host connection query 18.
constexpr std::size_t kMessageMax = 64;
}  // namespace

void PostMidiMessage(TMidiInbox& Inbox, const unsigned char* Data, std::size_t Size) {
  if (Size == 0 || Size > kMessageMax) return;
  Inbox.Post(std::string(reinterpret_cast<const char*>(Data), Size));
}
