// Reads one OSC datagram (a message, or a bundle of messages and bundles)
// into plain values, or refuses it whole. liblo reads each message (its
// address, type tags and arguments, every padding checked, nothing read past
// the end); the bundles around them are walked here, because liblo's only
// reader of bundles dispatches each message as it goes, and a packet found
// faulty half way through would be half applied. So the whole datagram is
// read first: one fault anywhere and no message of it is kept. Bundle time
// tags are read and ignored: every message counts as arriving now.
//
// Limits, each refused as its own fault: a datagram over kOscMaxDatagram
// bytes, an address over kOscMaxAddress characters, bundles nested deeper
// than kOscMaxBundleDepth. Pure function; no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t kOscMaxDatagram = 8192;
constexpr std::size_t kOscMaxAddress = 256;
constexpr int kOscMaxBundleDepth = 4;

// One argument, by its OSC type tag: i h f d as their number, T as 1 and F
// as 0 (IsNumber); s and S as their Text; the other types (b t N I c m)
// by their tag alone.
struct TOscArgument {
  char Type = 0;
  bool IsNumber = false;
  double Number = 0.0;
  std::string Text;
};

struct TOscMessage {
  std::string Address;  // a pattern, as it arrived
  std::vector<TOscArgument> Arguments;
};

enum class TOscFault {
  None,
  Oversized,      // over kOscMaxDatagram bytes
  Malformed,      // not OSC: a size, a string, a padding or a type tag that does not hold
  TooDeep,        // bundles nested deeper than kOscMaxBundleDepth
  AddressTooLong, // an address pattern over kOscMaxAddress characters
};

struct TOscPacket {
  TOscFault Fault = TOscFault::None;
  std::vector<TOscMessage> Messages;  // empty unless Fault is None
};

TOscPacket ReadOscPacket(std::string_view Datagram);
