// The serial link to the FPGA board and its framing.
//
// TFPGACOMBase owns the one TSimple232 and opens it at the link's only rate.
// TFPGADevice is one addressed device on the link: command frames carry an
// escaped payload between FrameStart and FrameEnd, codec frames carry codec
// line states. The link only sends; it never waits for or reads a reply.
//
// A frame is several port writes (marker, payload, marker). When one of them
// fails, the device went away or stalled: the port is lost (closed, its loss
// told once through Port().OnLost), the rest of the frame and everything
// after it are dropped as with no port, and the board may hold part of a
// frame, which the next start marker ends. WriteFailed() tells a caller
// that a write failed since the port was opened, and why; nothing is retried.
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
  // False when it could not be opened (the port is closed then; the reason
  // in win32::GetLastError(), for platform::DescribeOpenFailure).
  bool Connect(std::uint8_t PortNumber);
  // The same for the device at Device, a path (platform::IsDevicePath);
  // the reason for platform::DescribeDeviceOpenFailure.
  bool Connect(const std::string& Device);
  // One port write of Data, unchanged. True when it went out in full, or
  // went to the raw writer. False when it was dropped because no port is
  // open, and when the write failed (the port is lost then, see above).
  // While a writer is set, Data goes to it instead, still one call a piece.
  bool SendRaw(const std::string& Data);

  // Whether a write has failed since the last Connect, and the platform's
  // reason for the first that did (win32::GetLastError() of it, for
  // platform::DescribeLostPort); 0 while none has.
  bool WriteFailed() const { return FWriteFailed; }
  unsigned long WriteFailure() const { return FWriteFailure; }

  // Takes every piece that SendRaw is given in place of the port, for a
  // caller that shows the bytes without sending them (velquor_ctl --hex).
  // An empty writer sends to the port again. The port is neither opened nor
  // closed.
  using TRawWriter = std::function<void(const std::string& Data)>;
  void SetRawWriter(TRawWriter Writer);

private:
  // Closes an open port and forgets an earlier failed write.
  void Restart();

  std::unique_ptr<TSimple232> FPort;
  TRawWriter FRawWriter;
  bool FWriteFailed = false;
  unsigned long FWriteFailure = 0;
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
