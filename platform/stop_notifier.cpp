#include "platform/stop_notifier.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#ifdef _WIN32
#include <QWinEventNotifier>
#endif

#include "platform/stop_signals.h"

namespace platform {

namespace {

constexpr int kLookIntervalMs = 100;

}  // namespace

TStopNotifier::TStopNotifier(QObject* Parent) : QObject(Parent) {
  CatchStopSignals();
  if (const int Fd = StopSignalFd(); Fd >= 0) {
    FNotifier = new QSocketNotifier(Fd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TStopNotifier::Notice);
#ifdef _WIN32
  } else if (void* Event = StopSignalEvent()) {
    FEventNotifier = new QWinEventNotifier(Event, this);
    connect(FEventNotifier, &QWinEventNotifier::activated, this, &TStopNotifier::Notice);
#endif
  } else {
    FTimer = new QTimer(this);
    connect(FTimer, &QTimer::timeout, this, [this] {
      if (StopSignal() != 0) Notice();
    });
    FTimer->start(kLookIntervalMs);
  }
  // A stop that came before the loop runs is noticed as soon as it does.
  if (StopSignal() != 0) QTimer::singleShot(0, this, &TStopNotifier::Notice);
}

void TStopNotifier::Notice() {
  if (FNoticed) return;
  FNoticed = true;
  // The descriptor stays readable: stop watching it.
  if (FNotifier) FNotifier->setEnabled(false);
#ifdef _WIN32
  if (FEventNotifier) FEventNotifier->setEnabled(false);
#endif
  if (FTimer) FTimer->stop();
  // exit, not quit: quit does nothing before the application's own loop
  // runs, and a stop during the start-up (the port dialog) must end that
  // dialog's loop as well.
  QCoreApplication::exit(0);
  emit Stopped(StopSignal());
}

}  // namespace platform
