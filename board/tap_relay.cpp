/*
 * Two mirrored sets of connections pass bytes through Forward, and a pause that it puts on one
 * channel is lifted by the other channel's Drained or Closed signal.
 */
#include "board/tap_relay.h"

#include "board/fd_channel.h"

TTapRelay::TTapRelay(TFdChannel& Mixer, TFdChannel& Board, QObject* Parent) : QObject(Parent) {
  connect(&Mixer, &TFdChannel::Received, this, [&Mixer, &Board](const QByteArray& Bytes) { Forward(Bytes, Mixer, Board); });
  connect(&Board, &TFdChannel::Received, this, [&Mixer, &Board](const QByteArray& Bytes) { Forward(Bytes, Board, Mixer); });
  connect(&Board, &TFdChannel::Drained, this, [&Mixer] { Mixer.HoldReading(false); });
  connect(&Mixer, &TFdChannel::Drained, this, [&Board] { Board.HoldReading(false); });
  connect(&Board, &TFdChannel::Closed, this, [this, &Mixer](const QString& Reason) {
    Mixer.HoldReading(false);
    emit BoardLineLost(Reason);
  });
  connect(&Mixer, &TFdChannel::Closed, this, [&Board] { Board.HoldReading(false); });
}

void TTapRelay::Forward(const QByteArray& Bytes, TFdChannel& From, TFdChannel& To) {
  // Returning before the hold keeps From reading once To has closed; the bytes meant for To are
  // discarded.
  if (To.IsClosed()) return;
  To.Send(Bytes);
  if (To.HasPending()) From.HoldReading(true);
}
