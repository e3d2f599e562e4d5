// One end of a byte line on the Qt event loop: reads a non-blocking
// descriptor as bytes arrive and writes bytes to it as it takes them, with
// no thread. Every byte read goes out through Received, in order; every byte
// given to Send is written, in order, the part the descriptor does not take
// at once kept until it is ready. Reading can be held (a slower line on the
// other side of a relay) and paced (TReadPacer). The end of the line (end of
// file, or a read or write failing for a reason other than "try again") is
// told once through Closed, with the reason; the channel then stops. Used by
// the pseudo-terminal host and by the tap device. Qt Core and POSIX.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "board/read_pacer.h"

class QSocketNotifier;
class QTimer;

class TFdChannel : public QObject {
  Q_OBJECT

public:
  // Fd is not owned: it must be non-blocking and stay open while the channel
  // exists. With Paced, reading goes no faster than the serial line.
  TFdChannel(int Fd, bool Paced, QObject* Parent = nullptr);
  ~TFdChannel() override;

  // Writes Bytes after everything sent before: what the descriptor takes now
  // at once, the rest when it is ready. Nothing happens once closed.
  void Send(const QByteArray& Bytes);
  // True while bytes given to Send wait to be written.
  bool HasPending() const { return FSent < FPending.size(); }
  // Held, the channel reads nothing until released; bytes wait in the kernel.
  void HoldReading(bool Held);
  bool IsClosed() const { return FClosed; }

signals:
  void Received(const QByteArray& Bytes);
  // Everything given to Send has been written.
  void Drained();
  // The line has ended or failed; Reason says how ("end of file", "read: ...").
  void Closed(const QString& Reason);

private:
  void ReadAvailable();
  void WritePending();
  // Bytes the next read may take: a full piece, or what the pacer allows.
  std::size_t ReadLimit();
  void UpdateReading();
  void Close(const QString& Reason);

  int FFd;
  std::optional<TReadPacer> FPacer;
  QSocketNotifier* FReadNotifier;
  QSocketNotifier* FWriteNotifier;
  QTimer* FResume;  // re-enables reading once the pacer allows it
  std::string FPending;
  std::size_t FSent = 0;  // bytes of FPending written already
  bool FHeld = false;
  bool FWaitingForPacer = false;
  bool FClosed = false;
};
