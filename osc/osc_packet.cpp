/*
 * Walks a datagram recursively: Element tells a bundle from a message, Bundle cuts out its
 * elements and hands each back to Element one level deeper, and Message has liblo parse a single
 * one. They share one TReader, which gathers messages in the order they stand and keeps the first
 * fault. ReadOscPacket hands the messages over only when no fault was noted, so those read before
 * a fault are dropped.
 */
#include "osc/osc_packet.h"

#include <lo/lo.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The length is given because the mark includes its closing zero; without it the view would end
// after seven characters.
constexpr std::string_view kBundleMark{"#bundle\0", 8};
constexpr std::size_t kTimeTagSize = 8;
constexpr std::size_t kElementSizeSize = 4;

struct TMessageFree {
  void operator()(lo_message Message) const { lo_message_free(Message); }
};
using TMessage = std::unique_ptr<std::remove_pointer_t<lo_message>, TMessageFree>;

// liblo leaves 8-byte arguments where the message put them, on a 4-byte
// boundary: they are copied out, never read in place.
template <typename T>
T Copied(const lo_arg* Argument) {
  T value;
  std::memcpy(&value, Argument, sizeof value);
  return value;
}

TOscArgument ArgumentOf(char Type, const lo_arg* Argument) {
  TOscArgument argument;
  argument.Type = Type;
  switch (Type) {
    case LO_INT32: argument.IsNumber = true; argument.Number = Copied<std::int32_t>(Argument); break;
    // Above 2^53 a double cannot hold every whole number, so large values may be rounded.
    case LO_INT64: argument.IsNumber = true; argument.Number = static_cast<double>(Copied<std::int64_t>(Argument)); break;
    case LO_FLOAT: argument.IsNumber = true; argument.Number = Copied<float>(Argument); break;
    case LO_DOUBLE: argument.IsNumber = true; argument.Number = Copied<double>(Argument); break;
    case LO_TRUE: argument.IsNumber = true; argument.Number = 1.0; break;
    case LO_FALSE: argument.IsNumber = true; argument.Number = 0.0; break;
    case LO_STRING:
    // The text runs to its closing zero and is copied, because the message that holds it is freed
    // afterwards.
    case LO_SYMBOL: argument.Text = reinterpret_cast<const char*>(Argument); break;
    default: break;
  }
  return argument;
}

class TReader {
public:
  TOscFault Fault = TOscFault::None;
  std::vector<TOscMessage> Messages;

  // One element: a bundle (at Depth, the outermost being 1) or a message.
  void Element(std::string_view Data, int Depth) {
    if (Data.size() >= kBundleMark.size() && Data.substr(0, kBundleMark.size()) == kBundleMark) {
      Bundle(Data, Depth);
    } else {
      Message(Data);
    }
  }

private:
  void Refuse(TOscFault Why) {
    if (Fault == TOscFault::None) Fault = Why;
  }

  void Bundle(std::string_view Data, int Depth) {
    // Checked on entry, so the recursion stops at the fifth level.
    if (Depth > kOscMaxBundleDepth) return Refuse(TOscFault::TooDeep);
    // Mark and time tag take 16 bytes; a bundle of just these is accepted and holds no message.
    if (Data.size() < kBundleMark.size() + kTimeTagSize) return Refuse(TOscFault::Malformed);
    std::string_view rest = Data.substr(kBundleMark.size() + kTimeTagSize);
    while (!rest.empty() && Fault == TOscFault::None) {
      if (rest.size() < kElementSizeSize) return Refuse(TOscFault::Malformed);
      const auto* bytes = reinterpret_cast<const unsigned char*>(rest.data());
      // The size is big-endian. Reading unsigned bytes keeps one of 0x80 or more from being
      // sign-extended.
      const std::uint32_t size = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                 (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
      rest.remove_prefix(kElementSizeSize);
      // The size is held against what is left before anything is cut, since remove_prefix past the
      // end is undefined. With 20 bytes left, a size of 16 is taken and 4 remain for the next size
      // field; 24 is refused.
      if (size == 0 || size % 4 != 0 || size > rest.size()) return Refuse(TOscFault::Malformed);
      Element(rest.substr(0, size), Depth + 1);
      rest.remove_prefix(size);
    }
  }

  void Message(std::string_view Data) {
    // An empty datagram ends here as Malformed, as does one that starts with '#' but lacks the
    // full bundle mark.
    if (Data.empty() || Data[0] != '/') return Refuse(TOscFault::Malformed);
    // liblo reads and does not write the data; it copies what it keeps.
    int result = 0;
    TMessage message(lo_message_deserialise(const_cast<char*>(Data.data()), Data.size(), &result));
    if (!message) return Refuse(TOscFault::Malformed);
    // The address is the datagram's first string, which liblo found ended
    // within it.
    TOscMessage read;
    // Assigning from the pointer stops at the first zero byte, which leaves out the padding, type
    // tags and arguments.
    read.Address = Data.data();
    if (read.Address.size() > kOscMaxAddress) return Refuse(TOscFault::AddressTooLong);
    const char* types = lo_message_get_types(message.get());
    lo_arg** argv = lo_message_get_argv(message.get());
    const int count = lo_message_get_argc(message.get());
    for (int index = 0; index < count; ++index) read.Arguments.push_back(ArgumentOf(types[index], argv[index]));
    Messages.push_back(std::move(read));
  }
};

}  // namespace

TOscPacket ReadOscPacket(std::string_view Datagram) {
  TOscPacket packet;
  if (Datagram.size() > kOscMaxDatagram) {
    packet.Fault = TOscFault::Oversized;
    return packet;
  }
  TReader reader;
  reader.Element(Datagram, 1);
  packet.Fault = reader.Fault;
  if (packet.Fault == TOscFault::None) packet.Messages = std::move(reader.Messages);
  return packet;
}
