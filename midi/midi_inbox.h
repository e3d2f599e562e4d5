// MIDI messages on their way from the MIDI API's thread to the user-interface
// thread, in the box that every library thread uses (platform/thread_inbox.h):
// bounded, a burst beyond it counted. What is posted is each message's bytes,
// without the long system exclusive messages that nothing here reads.
#pragma once

#include <cstddef>
#include <string>

#include "platform/thread_inbox.h"

using TMidiInbox = platform::TThreadInbox<std::string>;

// Any thread. Posts the message Data, Size to Inbox; an empty message, or a
// system exclusive one longer than a Mackie Control surface's handshake
// needs, is not kept and not counted.
void PostMidiMessage(TMidiInbox& Inbox, const unsigned char* Data, std::size_t Size);
