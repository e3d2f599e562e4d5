// The program's one serial port.
//
// Principles of operation. The module holds one handle, ComHandle, because
// the program has one board on one line: at most one port is open in the
// whole program, every module function and every TSimple232 works on it, and
// whether one is open is a state of this module, not of an object. Bytes go
// out as the caller hands them over, one ComWrite each; the link sends each
// piece of a frame in a write of its own because that is this program's rule
// (a serial line keeps no write boundaries, and the board needs none). All
// calls block the calling (user-interface) thread: a write until the driver
// has taken every byte; on POSIX systems a device that takes no byte for
// platform::kNoProgressSeconds fails the write instead, on Windows the
// driver's own time-outs apply. Module functions report failure by their
// Boolean result only, with the reason in win32::GetLastError(). TSimple232
// is what the user meets: a port that cannot be opened or refuses the line
// settings fails Open (the caller shows platform::DescribeOpenFailure); a
// port whose write fails (the device went away or stalled) counts as lost: it
// is closed, its loss is told once through OnLost, and later sends are
// dropped as with no port. What arrives on the open port is read and handed
// to OnReceive, or dropped, as soon as they arrive, and nothing runs while
// none do: where the platform gives a descriptor that turns readable
// (platform::ReadableDescriptor, POSIX systems) it is watched, elsewhere
// (Windows) the event of the wait for the next byte
// (platform::StartReadableWait). Where the port has neither, or its line
// fails, it is looked at every 20 ms until it is closed. Nothing runs while
// no port is open. Everything below TSimple232 is free of Qt, so it builds
// against the real Win32 calls as well as against the POSIX stand-in in
// platform/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32_serial.h"

class QObject;
class QSocketNotifier;
class QTimer;
#ifdef _WIN32
class QWinEventNotifier;
#endif

// The open port, or win32::kInvalidHandle while none is open.
extern win32::HANDLE ComHandle;

// The most bytes that one WriteFile of ComWrite takes, and the size of the
// read buffer of ComRead.
constexpr std::size_t ComBufferSize = 65536;

// Opens port COM<PortNumber> for exclusive use. False, ComHandle unchanged,
// when a port is already open; false, module Closed, when the device is
// missing, busy, not a serial port or this program's own terminal.
bool ComOpen(std::uint8_t PortNumber);
// The same for the device at Device, a path (platform::IsDevicePath) opened
// by the same rules as a port; its loss names port number 0.
bool ComOpenDevice(const std::string& Device);
// Closes the open port; the device gets back the settings that it had at
// open. False when none was open or the platform reported a failure; the
// module is Closed afterwards either way.
bool ComClose();
// "1,3,4": the ports that could be opened among those that exist, up to
// COM255 (platform::ExistingPortNumbers; each probed by an open and a close,
// nothing written). Empty while a port is open; the open port is left alone.
// Otherwise the port table is taken afresh first (platform::TakePortTable),
// and later opens use the devices listed.
std::string ComListPorts();
// 8N1 at BaudRate, the special characters off, software flow control off
// both ways, hardware flow control as the driver has it. False, settings
// unchanged, when no port is open or the device refuses any of them.
bool ComSetBaudRate(std::int32_t BaudRate);
// Writes all of Data; a longer Data than ComBufferSize goes out in pieces of
// that size. Blocks until the driver has taken it. False when no port is open
// or any piece was not written in full; the port stays open.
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
  // PortNumber is the port that was lost, Reason the platform's
  // (win32::GetLastError() of the failed write, for platform::DescribeLostPort).
  using TLostEvent = std::function<void(TSimple232* Sender, std::uint8_t PortNumber, unsigned long Reason)>;

  // Reads the port from now on whenever one is open (see above).
  TSimple232();
  // Stops reading, then closes the port (whichever object opened it).
  virtual ~TSimple232();
  TSimple232(const TSimple232&) = delete;
  TSimple232& operator=(const TSimple232&) = delete;

  // ComOpen then ComSetBaudRate. False while a port is already open (that
  // port stays open), when the port does not open, and when it refuses the
  // settings: the port is closed again then and GetLastError() is
  // platform::kErrorSettingsRefused.
  bool Open(std::uint8_t PortNumber, std::int32_t BaudRate);
  // The same for the device at Device (ComOpenDevice).
  bool Open(const std::string& Device, std::int32_t BaudRate);
  bool Close();
  bool IsOpen() const;
  // ComWrite while a port is open; true when Data went out in full. False,
  // nothing written, while no port is open. A failed write (false) loses the
  // port: it is closed at once, part of Data may have gone out, LostReason()
  // holds the reason, and OnLost is called after the current event has
  // finished (never from inside Send).
  bool Send(const std::string& Data);
  // GetLastError() of the write that lost the port last; 0 before any loss.
  unsigned long LostReason() const { return FLostReason; }
  // One look: reads what is waiting and hands it to OnReceive (or drops it).
  void PollTimer();

  TReceiveEvent OnReceive;
  TLostEvent OnLost;

private:
  // The module tells every TSimple232 when its port opens and closes, by
  // whichever call.
  friend struct TSimple232Readers;
  void Watch();
  void Unwatch();
  void Lose();
  void Readable();
  void ReadByteAndWaitAgain();

  // The 20 ms look, where the port has no descriptor and no wait for its
  // next byte (or its line failed); also the
  // context of the queued loss.
  std::unique_ptr<QTimer> FTimer;
  std::unique_ptr<QSocketNotifier> FNotifier;
#ifdef _WIN32
  std::unique_ptr<QWinEventNotifier> FByteNotifier;
#endif
  // Notifiers let go while one's signal runs (the port closed or reopened
  // from OnReceive): deleted once it has returned.
  std::vector<std::unique_ptr<QObject>> FRetired;
  int FReading = 0;  // Readable calls running
  win32::HANDLE FWatched = win32::kInvalidHandle;
  unsigned long FLostReason = 0;
};
