// The real board's serial line in tap mode. Opens the device as the mixer
// opens its port: for exclusive use (no other program may open it while the
// tap holds it, and one that holds it already keeps it), only a serial
// terminal, raw 8N1 at 115200 baud, the modem's carrier ignored, software
// flow control off, hardware flow control as the driver has it. Every
// setting is read back: a device that did not take one is refused and left
// as it was. Closing puts back the settings the device had. Reading and
// writing go through a TFdChannel. Qt Core and POSIX termios; shares nothing
// with the mixer's serial layers, so that the tap is a second opinion.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <termios.h>

#include "board/fd_channel.h"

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
  bool TakeExclusively(QString& Error);
  bool ApplySettings(QString& Error);
  void CloseDevice();

  std::string FPath;
  int FFd = -1;
  bool FExclusive = false;  // set by this tap, so cleared by it
  bool FSettingsChanged = false;
  termios FOriginal{};
  std::unique_ptr<TFdChannel> FLine;
};
