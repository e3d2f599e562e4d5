#include "board/tap_device.h"

#include "platform/device_name.h"
#include "platform/line_settings.h"
#include "platform/port_errors.h"
#include "platform/port_table.h"
#include "platform/serial_device.h"

namespace {

constexpr win32::DWORD LineBaud = 115200;

QString Quoted(const std::string& Path) { return QString::fromStdString(platform::LegibleDevicePath(Path)); }

QString Reason(unsigned long Error) { return QString::fromStdString(platform::DescribeReason(Error)); }

}  // namespace

TTapDevice::TTapDevice(QObject* Parent) : QObject(Parent) {}

TTapDevice::~TTapDevice() { CloseDevice(); }

QString TTapDevice::SettingsText() { return QString("%1 baud 8N1").arg(LineBaud); }

TTapDevice::TOpenResult TTapDevice::Open(const std::string& Path, QString& Error) {
  Error.clear();
  FPath = Path;
  FHandle = platform::OpenSerialDevice(Path, true);
  if (FHandle == win32::kInvalidHandle) {
    // The sentence the mixer and velquor_ctl give for a device path.
    Error = QString::fromStdString(platform::DescribeDeviceOpenFailure(Path, win32::GetLastError()));
    return TOpenResult::Unusable;
  }
  if (!ApplySettings(Error)) {
    CloseDevice();
    return TOpenResult::Refused;
  }
  return TOpenResult::Opened;
}

void TTapDevice::StartLine() {
  if (FHandle != win32::kInvalidHandle && !FLine)
    FLine = std::make_unique<TFdChannel>(platform::DescriptorOfHandle(FHandle), false);
}

bool TTapDevice::ApplySettings(QString& Error) {
  win32::DCB Dcb{};
  if (win32::GetCommState(FHandle, &Dcb) == 0) {
    Error = QString("cannot read the settings of %1: %2").arg(Quoted(FPath), Reason(win32::GetLastError()));
    return false;
  }
  platform::ApplyLineSettings(Dcb, LineBaud);
  if (win32::SetCommState(FHandle, &Dcb) != 0) return true;
  const unsigned long Failure = win32::GetLastError();
  // The speed is what a driver most often keeps: say which it kept.
  win32::DCB Kept{};
  QString What = Reason(Failure);
  if (win32::GetCommState(FHandle, &Kept) != 0 && Kept.BaudRate != LineBaud)
    What = QString("it kept %1 baud").arg(Kept.BaudRate);
  Error = QString("%1 refused the settings %2: %3").arg(Quoted(FPath), SettingsText(), What);
  return false;
}

void TTapDevice::CloseDevice() {
  FLine.reset();
  if (FHandle == win32::kInvalidHandle) return;
  // Puts back the device's settings, gives up its exclusive use and its
  // lock file (a device that went away takes none of it back).
  win32::CloseHandle(FHandle);
  FHandle = win32::kInvalidHandle;
}
