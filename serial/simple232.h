// The program's one serial port.
//
// Module functions act on the single handle ComHandle: at most one port is
// open in the whole program, and whether one is open is a state of this
// module, not of an object. TSimple232 wraps them and polls for received bytes
// every 20 ms. Everything below TSimple232 is free of Qt, so it builds against
// the real Win32 calls as well as against the POSIX stand-in in platform/.
// Failures are reported by Boolean results only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win32_serial.h"

class QTimer;

// The open port, or win32::kInvalidHandle while none is open.
extern win32::HANDLE ComHandle;

// Size of the staging buffers of ComWrite and ComRead.
constexpr std::size_t ComBufferSize = 65536;

// Opens port COM<PortNumber>. False, ComHandle unchanged, when a port is
// already open; false, module Closed, when the device is missing or busy.
bool ComOpen(std::uint8_t PortNumber);
// Closes the open port. False when none was open or the platform reported a
// failure; the module is Closed afterwards either way.
bool ComClose();
// "1,3,4": the ports among COM1..COM9 that could be opened (each probed by an
// open and a close, nothing written). Empty while a port is open; the open
// port is left alone.
std::string ComListPorts();
// 8N1 at BaudRate, special characters off, flow control as the driver has it.
// False, settings unchanged, when no port is open or the device refuses.
bool ComSetBaudRate(std::int32_t BaudRate);
// Writes all of Data; a longer Data than ComBufferSize goes out in pieces of
// that size. False when no port is open or any piece was not written in full.
bool ComWrite(const std::string& Data);
// Count := bytes waiting. False, Count 0, when no port is open or the count
// cannot be read.
bool ComBytesWaiting(std::int32_t& Count);
// Data := the bytes waiting (at most ComBufferSize at once). False, Data
// empty, when no port is open, nothing waits, or the read came up short.
bool ComRead(std::string& Data);

class TSimple232 {
public:
  using TReceiveEvent = std::function<void(TSimple232* Sender, const std::string& Data)>;

  // Starts the 20 ms receive poll.
  TSimple232();
  // Stops the poll, then closes the port (whichever object opened it).
  virtual ~TSimple232();
  TSimple232(const TSimple232&) = delete;
  TSimple232& operator=(const TSimple232&) = delete;

  // ComOpen then ComSetBaudRate; true if the port opened, even when it
  // refused the settings. False while a port is already open.
  bool Open(std::uint8_t PortNumber, std::int32_t BaudRate);
  bool Close();
  bool IsOpen() const;
  // ComWrite while a port is open; the result is dropped.
  void Send(const std::string& Data);
  // One poll: reads what is waiting and hands it to OnReceive (or drops it).
  void PollTimer();

  TReceiveEvent OnReceive;

private:
  std::unique_ptr<QTimer> FTimer;
};
