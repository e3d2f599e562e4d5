#include "serial/simple232.h"

#include <QSocketNotifier>
#include <QTimer>
#ifdef _WIN32
#include <QWinEventNotifier>
#endif
#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/line_settings.h"
#include "platform/port_errors.h"
#include "platform/port_table.h"
#include "platform/win32_serial.h"

// The Win32 names unqualified: on Windows the constants are macros.
using namespace win32;

HANDLE ComHandle = kInvalidHandle;

namespace {

constexpr int kPollIntervalMs = 20;

// The number of the open port, for the message when it is lost.
std::uint8_t OpenPortNumber = 0;

bool PortIsOpen() { return ComHandle != kInvalidHandle; }

// Every TSimple232 alive: each reads the port while one is open.
std::vector<TSimple232*> Readers;

// Stops Notifier; deleted now, or once the signal that runs has returned.
template <typename TNotifier>
void Retire(std::unique_ptr<TNotifier>& Notifier, bool SignalRuns, std::vector<std::unique_ptr<QObject>>& Retired) {
  if (!Notifier) return;
  Notifier->setEnabled(false);
  if (SignalRuns)
    Retired.push_back(std::move(Notifier));
  else
    Notifier.reset();
}

// One WriteFile of at most ComBufferSize bytes, straight from the caller's
// bytes: the driver copies them anyway, so a staging copy would only cost
// time on every write.
bool WriteChunk(const char* data, std::size_t length) {
  DWORD written = 0;
  bool ok = WriteFile(ComHandle, data, static_cast<DWORD>(length), &written, nullptr) != 0;
  return ok && written == length;
}

}  // namespace

struct TSimple232Readers {
  static void Opened() {
    for (TSimple232* reader : Readers) reader->Watch();
  }
  static void Closing() {
    for (TSimple232* reader : Readers) reader->Unwatch();
  }
};

namespace {

// CreateFileA of name for exclusive use; number is what the loss of the port
// will name (0 for a device opened by its path).
bool OpenNamed(const char* name, std::uint8_t number) {
  if (PortIsOpen()) return false;
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ComHandle = handle;
  if (!PortIsOpen()) return false;
  OpenPortNumber = number;
  TSimple232Readers::Opened();
  return true;
}

// The line settings of an open port, or closed again with
// kErrorSettingsRefused when the device refuses them.
bool TakeSettings(std::int32_t BaudRate) {
  if (ComSetBaudRate(BaudRate)) return true;
  // Every byte would go out at a rate the board does not expect.
  ComClose();
  SetLastError(static_cast<DWORD>(platform::kErrorSettingsRefused));
  return false;
}

}  // namespace

bool ComOpen(std::uint8_t PortNumber) {
  // Windows knows COM10 and above only by their device names; the prefix
  // serves COM1 to COM9 as well.
  char name[16];
  std::snprintf(name, sizeof name, "\\\\.\\COM%d", static_cast<int>(PortNumber));
  return OpenNamed(name, PortNumber);
}

bool ComOpenDevice(const std::string& Device) { return OpenNamed(Device.c_str(), 0); }

bool ComClose() {
  if (!PortIsOpen()) return false;
  // Nobody watches the descriptor once it is closed (or given to another file).
  TSimple232Readers::Closing();
  bool closed = CloseHandle(ComHandle) != 0;
  ComHandle = kInvalidHandle;
  return closed;
}

std::string ComListPorts() {
  std::string text;
  if (PortIsOpen()) return text;
  // The devices listed now are the devices that these numbers open later.
  platform::TakePortTable();
  for (const int port : platform::ExistingPortNumbers()) {
    if (ComOpen(static_cast<std::uint8_t>(port))) {
      text += std::to_string(port) + ",";
      ComClose();
    }
  }
  if (!text.empty()) text.pop_back();
  return text;
}

bool ComSetBaudRate(std::int32_t BaudRate) {
  DCB dcb{};
  if (GetCommState(ComHandle, &dcb) == 0) return false;
  platform::ApplyLineSettings(dcb, static_cast<DWORD>(BaudRate));
  return SetCommState(ComHandle, &dcb) != 0;
}

bool ComWrite(const std::string& Data) {
  if (!PortIsOpen()) return false;
  if (Data.empty()) return WriteChunk(Data.data(), 0);
  for (std::size_t offset = 0; offset < Data.size(); offset += ComBufferSize) {
    std::size_t length = std::min(ComBufferSize, Data.size() - offset);
    if (!WriteChunk(Data.data() + offset, length)) return false;
  }
  return true;
}

bool ComBytesWaiting(std::int32_t& Count) {
  Count = 0;
  if (!PortIsOpen()) return false;
  DWORD errors = 0;
  COMSTAT stat{};
  if (ClearCommError(ComHandle, &errors, &stat) == 0) return false;
  Count = static_cast<std::int32_t>(stat.cbInQue);
  return true;
}

bool ComRead(std::string& Data) {
  Data.clear();
  if (!PortIsOpen()) return false;
  std::int32_t waiting = 0;
  if (!ComBytesWaiting(waiting) || waiting <= 0) return false;
  // More than a buffer's worth stays waiting for the next poll.
  auto count = std::min(static_cast<std::size_t>(waiting), ComBufferSize);
  std::array<char, ComBufferSize> staging;
  DWORD read = 0;
  if (ReadFile(ComHandle, staging.data(), static_cast<DWORD>(count), &read, nullptr) == 0 ||
      read < count)
    return false;
  Data.assign(staging.data(), count);
  return true;
}

TSimple232::TSimple232() : FTimer(std::make_unique<QTimer>()) {
  FTimer->setInterval(kPollIntervalMs);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { PollTimer(); });
  Readers.push_back(this);
  if (PortIsOpen()) Watch();
}

TSimple232::~TSimple232() {
  Readers.erase(std::find(Readers.begin(), Readers.end(), this));
  Unwatch();
  FTimer.reset();
  ComClose();
  ComHandle = kInvalidHandle;
}

void TSimple232::Watch() {
  Unwatch();
  FWatched = ComHandle;
  const int descriptor = platform::ReadableDescriptor(ComHandle);
  if (descriptor >= 0) {
    FNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Readable(); });
    return;
  }
#ifdef _WIN32
  if (HANDLE event = platform::StartReadableWait(ComHandle)) {
    FByteNotifier = std::make_unique<QWinEventNotifier>(event);
    QObject::connect(FByteNotifier.get(), &QWinEventNotifier::activated, [this] { Readable(); });
    return;
  }
#endif
  FTimer->start();
}

void TSimple232::Unwatch() {
  FTimer->stop();
  FWatched = kInvalidHandle;
  Retire(FNotifier, FReading > 0, FRetired);
#ifdef _WIN32
  Retire(FByteNotifier, FReading > 0, FRetired);
#endif
}

void TSimple232::Readable() {
  ++FReading;
  std::int32_t waiting = 0;
  if (ComHandle != FWatched) {
    Unwatch();
  } else if (!FNotifier) {
    ReadByteAndWaitAgain();
  } else if (!ComBytesWaiting(waiting) || waiting <= 0) {
    // Readable with nothing to read: the line hung up or failed (or another
    // reader took the bytes). The descriptor would stay readable; the port
    // is looked at on the timer instead until it is closed.
    FNotifier->setEnabled(false);
    FTimer->start();
  } else {
    PollTimer();
  }
  if (--FReading == 0) FRetired.clear();
}

// The wait for the next byte has ended: what came is read, and the next wait
// starts, unless the port was let go meanwhile. A wait that cannot start
// (the line failed) would end at once every time: the timer looks instead.
void TSimple232::ReadByteAndWaitAgain() {
#ifdef _WIN32
  PollTimer();
  if (!FByteNotifier || platform::StartReadableWait(ComHandle)) return;
  FByteNotifier->setEnabled(false);
  FTimer->start();
#endif
}

bool TSimple232::Open(std::uint8_t PortNumber, std::int32_t BaudRate) {
  return ComOpen(PortNumber) && TakeSettings(BaudRate);
}

bool TSimple232::Open(const std::string& Device, std::int32_t BaudRate) {
  return ComOpenDevice(Device) && TakeSettings(BaudRate);
}

bool TSimple232::Close() { return ComClose(); }

bool TSimple232::IsOpen() const { return PortIsOpen(); }

bool TSimple232::Send(const std::string& Data) {
  if (!IsOpen()) return false;
  if (ComWrite(Data)) return true;
  Lose();
  return false;
}

void TSimple232::Lose() {
  const unsigned long reason = GetLastError();
  FLostReason = reason;
  const std::uint8_t number = OpenPortNumber;
  ComClose();
  // Told once the event whose write failed has finished, so that no message
  // loop runs in the middle of a frame; not at all once this object is gone.
  QTimer::singleShot(0, FTimer.get(), [this, number, reason] {
    if (OnLost) OnLost(this, number, reason);
  });
}

void TSimple232::PollTimer() {
  if (!IsOpen()) return;
  std::string data;
  if (!ComRead(data)) return;
  if (!data.empty() && OnReceive) OnReceive(this, data);
}
