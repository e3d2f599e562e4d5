// The board's end of the serial cable: a pseudo-terminal whose device the
// mixer opens as its port. Hides the POSIX calls; reads and writes the
// master side through a TFdChannel (on the Qt event loop, no thread), whose
// Received hands on every byte that arrives.
//
// The host keeps its own descriptor of the device open for its whole life,
// so that the mixer closing the port does not hang up the line (no EIO on
// the master) and the mixer can close and reopen it any number of times. It
// never locks the device. Because the device lives on, so does an exclusive
// flag that a mixer killed before its close left on it, which would keep
// out every user but root: the host watches the device (inotify) and, each
// time a program that had it open for writing closes it, clears a flag that
// no running program's lock backs any more (platform/serial_device.h). The
// same watch tells when a program may have taken or let go of the device
// (HeldOpenChanged), so that nothing has to look at it on a timer. It writes
// to it only what it is given to send (in tap mode, the real board's
// replies). With pacing, it reads no faster than the real line at 115200
// baud 8N1 delivers (TReadPacer).
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "board/fd_channel.h"

class QSocketNotifier;
class QTimer;

class TPtyHost : public QObject {
  Q_OBJECT

public:
  explicit TPtyHost(bool Paced, QObject* Parent = nullptr);
  ~TPtyHost() override;

  // Opens a new pseudo-terminal with a raw, byte-transparent line and starts
  // reading. False, with the reason in Error and nothing left open, when the
  // system gives none or it cannot be set up; false also when already open.
  bool Open(QString& Error);
  // The device the mixer should open, e.g. /dev/pts/7; empty until Open.
  const std::string& DevicePath() const { return FDevicePath; }
  // Whether a program holds the device for exclusive use, as the mixer does
  // while its port is open (and velquor_ctl, minicom, picocom do too); none
  // where the system cannot tell or before Open.
  std::optional<bool> HeldOpen() const;
  // The master side: Received, Send, holding. Only after a successful Open.
  TFdChannel& Line() { return *FLine; }
  // Looks at HeldOpen now: HeldOpenChanged and true when it differs from the
  // last look.
  bool LookAtHolder();

signals:
  // HeldOpen differs from what it was at the last look: a program opened or
  // closed the device (looked at after each open and close, and where the
  // system cannot tell those apart, a few times a second).
  void HeldOpenChanged();

private:
  void CloseAll();
  void WatchHolders();
  // After a program opened or closed the device: clears a stale exclusive
  // flag, tells a change of holder, and looks again shortly a few times (an
  // opener sets its exclusive flag a moment after its open, and a dying
  // holder's locks go just after its descriptor is closed).
  void LookAfterEvent();

  bool FPaced;
  int FMaster = -1;
  int FSlave = -1;  // held open, never read or written
  std::string FDevicePath;
  std::unique_ptr<TFdChannel> FLine;
  int FWatch = -1;  // inotify descriptor on the device
  QSocketNotifier* FWatchNotifier = nullptr;
  QTimer* FLookAgain = nullptr;
  int FLooksLeft = 0;
  std::optional<bool> FLastHeld;
};
