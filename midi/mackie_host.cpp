/*
 * Builds and reads the sysex messages by which a Mackie control surface and its host recognise
 * each other. ReadHostMessage checks a message's frame, model and exact length, then either
 * answers the host's challenge through ResponseCode or reports that the host has confirmed.
 */
#include "midi/mackie_host.h"

namespace mackie {
namespace {

constexpr unsigned char kSysexStart = 0xF0;
constexpr unsigned char kSysexEnd = 0xF7;
constexpr int kDeviceQuery = 0x00;
constexpr int kHostQuery = 0x01;
constexpr int kHostReply = 0x02;
constexpr int kConfirmation = 0x03;
constexpr std::size_t kSerialSize = 7;
constexpr std::size_t kChallengeSize = 4;
// Header (5), command, serial number, challenge, end.
constexpr std::size_t kHeaderSize = 5;
constexpr std::size_t kSerialAt = kHeaderSize + 1;

bool KnownModel(int Model) { return Model == 0x10 || Model == 0x11 || Model == 0x14 || Model == 0x15; }

}  // namespace

std::string SysexHeader(int Model) {
  // A list of characters, not a string literal, which would end at the first zero byte.
  return {static_cast<char>(kSysexStart), 0x00, 0x00, 0x66, static_cast<char>(Model)};
}

std::string DeviceQueryBytes(int Model) {
  return SysexHeader(Model) + static_cast<char>(kDeviceQuery) + static_cast<char>(kSysexEnd);
}

// Challenge must hold at least four bytes. They are read unsigned so that none counts as negative,
// and the 0x7F mask keeps each result a valid sysex data byte, even from a negative sum. Challenge
// 01 02 03 04 gives 05 05 7B 2F.
std::string ResponseCode(const std::string& Challenge) {
  const int l1 = static_cast<unsigned char>(Challenge[0]);
  const int l2 = static_cast<unsigned char>(Challenge[1]);
  const int l3 = static_cast<unsigned char>(Challenge[2]);
  const int l4 = static_cast<unsigned char>(Challenge[3]);
  const int r1 = 0x7F & (l1 + (l2 ^ 0xA) - l4);
  const int r2 = 0x7F & ((l3 >> 4) ^ (l1 + l4));
  const int r3 = 0x7F & ((l4 - (l3 << 2)) ^ (l1 | l2));
  const int r4 = 0x7F & (l2 - l3 + (0xF0 ^ (l4 << 4)));
  return {static_cast<char>(r1), static_cast<char>(r2), static_cast<char>(r3), static_cast<char>(r4)};
}

THostAnswer ReadHostMessage(const std::string& Sysex) {
  THostAnswer answer;
  if (Sysex.size() < kHeaderSize + 2 || static_cast<unsigned char>(Sysex.back()) != kSysexEnd) return answer;
  const int model = static_cast<unsigned char>(Sysex[4]);
  // The expected header is built from the message's own model byte, so the comparison tests the
  // first four bytes and KnownModel the fifth.
  if (Sysex.compare(0, kHeaderSize, SysexHeader(model)) != 0 || !KnownModel(model)) return answer;
  answer.Model = model;
  const int command = Sysex[kHeaderSize];
  // The exact length, 6 + 7 + 4 + 1 = 18 bytes, guarantees that both substr calls below yield full
  // fields.
  if (command == kHostQuery && Sysex.size() == kSerialAt + kSerialSize + kChallengeSize + 1) {
    const std::string serial = Sysex.substr(kSerialAt, kSerialSize);
    answer.Kind = THostAnswer::Reply;
    answer.Bytes = SysexHeader(model) + static_cast<char>(kHostReply) + serial +
                   ResponseCode(Sysex.substr(kSerialAt + kSerialSize, kChallengeSize)) + static_cast<char>(kSysexEnd);
  } else if (command == kConfirmation && Sysex.size() == kSerialAt + kSerialSize + 1) {
    answer.Kind = THostAnswer::Online;
  }
  return answer;
}

}  // namespace mackie
