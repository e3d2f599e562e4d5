/*
 * Moves bytes between a non-blocking descriptor and Qt signals, driven by two socket notifiers and
 * a one-shot timer. Reading goes on only while the channel is open, not held and not waiting for
 * the pacer; UpdateReading turns those three flags into the read notifier's state. Send queues
 * bytes and tries to write them at once, and the write notifier is on only while the descriptor
 * refuses some. Failures of either direction end in Close.
 */
#include "board/fd_channel.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <unistd.h>

namespace {

// Largest piece read at once, so that a flood does not starve the window,
// and the most that waits unwritten while the other side holds its reading.
constexpr std::size_t ReadChunk = 65536;

QString SystemError(const char* What, int Error) { return QString("%1: %2").arg(What, std::strerror(Error)); }

}  // namespace

TFdChannel::TFdChannel(int Fd, bool Paced, QObject* Parent)
    : QObject(Parent),
      FFd(Fd),
      FReadNotifier(new QSocketNotifier(Fd, QSocketNotifier::Read, this)),
      FWriteNotifier(new QSocketNotifier(Fd, QSocketNotifier::Write, this)),
      FResume(new QTimer(this)) {
  if (Paced) FPacer.emplace();
  // A descriptor is writable most of the time, so with nothing to send this notifier would keep
  // waking the event loop.
  FWriteNotifier->setEnabled(false);
  FResume->setSingleShot(true);
  connect(FReadNotifier, &QSocketNotifier::activated, this, [this] { ReadAvailable(); });
  connect(FWriteNotifier, &QSocketNotifier::activated, this, [this] { WritePending(); });
  connect(FResume, &QTimer::timeout, this, [this] {
    FWaitingForPacer = false;
    UpdateReading();
    ReadAvailable();
  });
}

TFdChannel::~TFdChannel() = default;

void TFdChannel::Send(const QByteArray& Bytes) {
  if (FClosed || Bytes.isEmpty()) return;
  if (FSent == FPending.size()) {
    FPending.clear();
    FSent = 0;
  }
  FPending.append(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
  WritePending();
}

void TFdChannel::HoldReading(bool Held) {
  FHeld = Held;
  UpdateReading();
}

void TFdChannel::UpdateReading() { FReadNotifier->setEnabled(!FClosed && !FHeld && !FWaitingForPacer); }

std::size_t TFdChannel::ReadLimit() {
  if (!FPacer) return ReadChunk;
  const auto Now = TReadPacer::TClock::now();
  const std::size_t Allowed = std::min(FPacer->Allowance(Now), ReadChunk);
  if (Allowed == 0) {
    FWaitingForPacer = true;
    UpdateReading();
    const auto Wait = std::chrono::ceil<std::chrono::milliseconds>(FPacer->UntilNextByte(Now));
    // Rounded up and at least 1 ms, so the timer does not fire before a byte is allowed: a wait of
    // 0.087 ms becomes 1 ms.
    FResume->start(std::max<int>(1, static_cast<int>(Wait.count())));
  }
  return Allowed;
}

void TFdChannel::ReadAvailable() {
  // The resume timer calls this directly, without the notifier, so a hold set in the meantime has
  // to be checked here.
  if (FClosed || FHeld || FWaitingForPacer) return;
  const std::size_t Limit = ReadLimit();
  if (Limit == 0) return;
  QByteArray Bytes(static_cast<qsizetype>(Limit), Qt::Uninitialized);
  ssize_t Got;
  do {
    Got = read(FFd, Bytes.data(), Limit);
  } while (Got < 0 && errno == EINTR);
  if (Got < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) Close(SystemError("read", errno));
    return;
  }
  if (Got == 0) {
    Close("end of file");
    return;
  }
  if (FPacer) FPacer->Spend(static_cast<std::size_t>(Got));
  Bytes.truncate(static_cast<qsizetype>(Got));
  emit Received(Bytes);
}

void TFdChannel::WritePending() {
  while (!FClosed && FSent < FPending.size()) {
    const ssize_t Wrote = write(FFd, FPending.data() + FSent, FPending.size() - FSent);
    if (Wrote < 0 && errno == EINTR) continue;
    if (Wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      FWriteNotifier->setEnabled(true);
      return;
    }
    if (Wrote <= 0) {
      Close(SystemError("write", Wrote < 0 ? errno : EIO));
      return;
    }
    FSent += static_cast<std::size_t>(Wrote);
  }
  FWriteNotifier->setEnabled(false);
  if (FClosed) return;
  // Emptied before Drained goes out, so a slot that calls Send from it starts with a clean buffer.
  FPending.clear();
  FSent = 0;
  emit Drained();
}

void TFdChannel::Close(const QString& Reason) {
  if (FClosed) return;
  // Set before Closed is emitted, so a slot that calls Send then does nothing.
  FClosed = true;
  FReadNotifier->setEnabled(false);
  FWriteNotifier->setEnabled(false);
  FResume->stop();
  FPending.clear();
  FSent = 0;
  emit Closed(Reason);
}
