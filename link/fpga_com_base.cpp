/*
 * Sends framed bytes to the board. A device turns a payload into escaped bytes, or a codec
 * sequence into a frame, and hands each piece to SendRaw, which gives it to the raw writer if one
 * is set, else to the port. Connect forgets an earlier failed write before it opens the port.
 * BeginFrame, SendData and EndFrame are separate writes that nothing here ties together, so the
 * caller must keep their order.
 */
#include "link/fpga_com_base.h"

#include <algorithm>
#include <utility>

#include "serial/simple232.h"

namespace {
constexpr char kEscape = '\x1B';
constexpr unsigned char kLineStateMark = 0x80;
constexpr char kCodecFrameEnd = '\x04';
constexpr unsigned char kLineStateBits = 0x0F;
}  // namespace

void AppendLongLE(std::string& S, std::uint32_t Value) {
  // 0x12345678 is appended as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) S.push_back(static_cast<char>((Value >> shift) & 0xFF));
}

TFPGACOMBase::TFPGACOMBase() : FPort(std::make_unique<TSimple232>()) {}

TFPGACOMBase::~TFPGACOMBase() = default;

void TFPGACOMBase::Restart() {
  if (FPort->IsOpen()) FPort->Close();
  FWriteFailed = false;
  FWriteFailure = 0;
}

bool TFPGACOMBase::Connect(std::uint8_t PortNumber) {
  Restart();
  return FPort->Open(PortNumber, DefaultBaudRate);
}

bool TFPGACOMBase::Connect(const std::string& Device) {
  Restart();
  return FPort->Open(Device, DefaultBaudRate);
}

bool TFPGACOMBase::SendRaw(const std::string& Data) {
  if (FRawWriter) {
    FRawWriter(Data);
    return true;
  }
  // Read before Send, because a failed write closes the port; a send with no port open must not
  // count as a failed write.
  const bool WasOpen = FPort->IsOpen();
  if (FPort->Send(Data)) return true;
  if (WasOpen && !FWriteFailed) {
    FWriteFailed = true;
    FWriteFailure = FPort->LostReason();
  }
  return false;
}

void TFPGACOMBase::SetRawWriter(TRawWriter Writer) { FRawWriter = std::move(Writer); }

TFPGADevice::TFPGADevice(TFPGACOMBase* ComBase) : FComBase(ComBase) {}

void TFPGADevice::SetAddress(std::uint8_t Address) {
  // 0 stands for unset, so setting 0 leaves the address open to a later call.
  if (FAddress == 0) FAddress = Address;
}

void TFPGADevice::SendData(const std::string& Payload) {
  const auto escapes = static_cast<std::size_t>(std::count(Payload.begin(), Payload.end(), kEscape));
  // Most payloads (every coefficient frame whose value holds no 1B) go out
  // as they are, without a copy.
  if (escapes == 0) {
    FComBase->SendRaw(Payload);
    return;
  }
  // Undoubled, a payload holding 1B 01 would read as FrameEnd; it goes out as 1B 1B 01.
  std::string escaped;
  escaped.reserve(Payload.size() + escapes);
  for (char byte : Payload) {
    escaped.push_back(byte);
    if (byte == kEscape) escaped.push_back(kEscape);  // a payload 1B travels as 1B 1B
  }
  FComBase->SendRaw(escaped);
}

void TFPGADevice::BeginFrame() { FComBase->SendRaw(FrameStart); }

void TFPGADevice::EndFrame() { FComBase->SendRaw(FrameEnd); }

void TFPGADevice::SendCodecSequence(const std::string& Sequence) {
  if (Sequence.empty()) return;
  std::string frame(1, kEscape);
  // '5' (0x35) becomes 0x85. The mark keeps each state byte within 0x80 .. 0x8F, so none can equal
  // the escape or the end byte.
  for (char c : Sequence) frame.push_back(static_cast<char>(kLineStateMark | (c & kLineStateBits)));
  frame.push_back(kCodecFrameEnd);
  FComBase->SendRaw(frame);
}
