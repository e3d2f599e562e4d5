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
  for (int shift = 0; shift < 32; shift += 8) S.push_back(static_cast<char>((Value >> shift) & 0xFF));
}

TFPGACOMBase::TFPGACOMBase() : FPort(std::make_unique<TSimple232>()) {}

TFPGACOMBase::~TFPGACOMBase() = default;

bool TFPGACOMBase::Connect(std::uint8_t PortNumber) {
  if (FPort->IsOpen()) FPort->Close();
  return FPort->Open(PortNumber, DefaultBaudRate);
}

void TFPGACOMBase::SendRaw(const std::string& Data) {
  if (FRawWriter) {
    FRawWriter(Data);
    return;
  }
  FPort->Send(Data);
}

void TFPGACOMBase::SetRawWriter(TRawWriter Writer) { FRawWriter = std::move(Writer); }

TFPGADevice::TFPGADevice(TFPGACOMBase* ComBase) : FComBase(ComBase) {}

void TFPGADevice::SetAddress(std::uint8_t Address) {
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
  for (char c : Sequence) frame.push_back(static_cast<char>(kLineStateMark | (c & kLineStateBits)));
  frame.push_back(kCodecFrameEnd);
  FComBase->SendRaw(frame);
}
