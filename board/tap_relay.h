// Forwards the tap's two lines into each other: every byte from the mixer's
// pseudo-terminal to the real board's device, every byte from the device
// back to the mixer, unchanged and in order. A side that cannot take more
// holds the reading of the other, so no more than one read waits in the
// board and nothing is dropped; the bytes wait in the kernel as on a cable.
// When the device's line ends, the mixer's side is released and stays open
// (its bytes are still decoded elsewhere), and BoardLineLost tells why.
// Qt Core.
#pragma once

#include <QObject>
#include <QString>

class TFdChannel;

class TTapRelay : public QObject {
  Q_OBJECT

public:
  // Both channels are not owned and must outlive the relay.
  TTapRelay(TFdChannel& Mixer, TFdChannel& Board, QObject* Parent = nullptr);

signals:
  void BoardLineLost(const QString& Reason);

private:
  // Sends Bytes from one side to the other, holding From while To is full.
  static void Forward(const QByteArray& Bytes, TFdChannel& From, TFdChannel& To);
};
