// The board's end of the serial cable: a pseudo-terminal whose device the
// mixer opens as its port. Hides the POSIX calls; hands on every byte that
// arrives through Received, on the Qt event loop (a socket notifier on the
// master side, so no thread).
//
// The host keeps its own descriptor of the device open for its whole life,
// so that the mixer closing the port does not hang up the line (no EIO on
// the master) and the mixer can close and reopen it any number of times. It
// never locks the device and never writes to it. With pacing, it reads no
// faster than the real line at 115200 baud 8N1 delivers (TReadPacer).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "board/read_pacer.h"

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

signals:
  void Received(const QByteArray& Bytes);

private:
  void ReadAvailable();
  // Bytes the next read may take: all there is, or what the pacer allows.
  std::size_t ReadLimit();
  void CloseAll();

  std::optional<TReadPacer> FPacer;
  int FMaster = -1;
  int FSlave = -1;  // held open, never read or written
  std::string FDevicePath;
  std::unique_ptr<QSocketNotifier> FNotifier;
  QTimer* FResume = nullptr;  // re-enables reading once the pacer allows it
};
