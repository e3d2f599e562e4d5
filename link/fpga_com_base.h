// The serial link to the FPGA board and its framing.
//
// TFPGACOMBase owns the one TSimple232 and opens it at the link's only rate.
// TFPGADevice is one addressed device on the link: command frames carry an
// escaped payload between FrameStart and FrameEnd, codec frames carry codec
// line states. The link only sends; it never waits for or reads a reply.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TSimple232;

constexpr std::int32_t DefaultBaudRate = 115200;
inline const std::string FrameStart("\x1B\x00", 2);
inline const std::string FrameEnd("\x1B\x01", 2);

// Appends Value as four bytes, least significant first.
void AppendLongLE(std::string& S, std::uint32_t Value);

class TFPGACOMBase {
public:
  TFPGACOMBase();
  virtual ~TFPGACOMBase();
  TFPGACOMBase(const TFPGACOMBase&) = delete;
  TFPGACOMBase& operator=(const TFPGACOMBase&) = delete;

  // The link's port, for the window to hear of its loss (OnLost).
  TSimple232& Port() { return *FPort; }

  // Closes an open port, then opens COM<PortNumber> at DefaultBaudRate.
  // False when it could not be opened (the port is closed then).
  bool Connect(std::uint8_t PortNumber);
  // One port write of Data, unchanged; dropped while no port is open.
  // While a writer is set, Data goes to it instead, still one call a piece.
  void SendRaw(const std::string& Data);

  // Takes every piece that SendRaw is given in place of the port, for a
  // caller that shows or checks the bytes itself (velquor_ctl). An empty
  // writer sends to the port again. The port is neither opened nor closed.
  using TRawWriter = std::function<void(const std::string& Data)>;
  void SetRawWriter(TRawWriter Writer);

private:
  std::unique_ptr<TSimple232> FPort;
  TRawWriter FRawWriter;
};

class TFPGADevice {
public:
  explicit TFPGADevice(TFPGACOMBase* ComBase);
  virtual ~TFPGADevice() = default;

  // Takes Address only while no address is set (0); later calls change nothing.
  void SetAddress(std::uint8_t Address);
  std::uint8_t Address() const { return FAddress; }

  // Payload with every 0x1B doubled, in one port write (a write of no bytes
  // when Payload is empty).
  void SendData(const std::string& Payload);
  void BeginFrame();
  void EndFrame();
  // 1B, 0x80 + low four bits of each character, 04, in one port write;
  // nothing at all for an empty Sequence.
  void SendCodecSequence(const std::string& Sequence);

protected:
  TFPGACOMBase* FComBase;  // not owned
  std::uint8_t FAddress = 0;
};
