// The real board's serial line in tap mode. The device is taken, set up and
// released by the same serial rules as the mixer's port (platform/
// serial_device.h): only a serial terminal that is not the program's own
// terminal nor the system console, checked before it is opened for writing;
// for exclusive use (refused while another program holds it by a flock, a
// lock file or minicom's lock file; our lock file made while the tap holds
// it); raw 8N1 at 115200 baud with every setting read back, a device that
// did not take one refused and left as it was; the device's own settings
// put back at close. Reading and writing go through a TFdChannel. The tap
// reads the wire format on its own (the board's second opinion); only the
// opening of devices is shared. Qt Core and POSIX.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "board/fd_channel.h"
#include "platform/win32_serial.h"

class TTapDevice : public QObject {
  Q_OBJECT

public:
  enum class TOpenResult {
    Opened,
    Unusable,  // missing, busy, not a serial terminal, no permission
    Refused,   // a serial terminal that did not take the line's settings
  };

  explicit TTapDevice(QObject* Parent = nullptr);
  ~TTapDevice() override;

  // Opens Path and applies the line's settings. Anything but Opened comes
  // with the reason in Error (naming the device) and leaves nothing open and
  // the device's settings as they were.
  TOpenResult Open(const std::string& Path, QString& Error);
  // "115200 baud 8N1": the settings the line runs with.
  static QString SettingsText();
  // Starts reading and writing the device (needs the Qt application, which
  // Open does not). Only after Opened.
  void StartLine();
  // The device's side: Received, Send, Closed. Only after StartLine.
  TFdChannel& Line() { return *FLine; }

private:
  bool ApplySettings(QString& Error);
  void CloseDevice();

  std::string FPath;
  win32::HANDLE FHandle = win32::kInvalidHandle;
  std::unique_ptr<TFdChannel> FLine;
};
