// The stop signals (stop_signals.h) for a program with a Qt event loop:
// once a stop comes, Stopped is emitted and every event loop that runs (the
// application's, a modal dialog's) is told to end, so that the program returns from exec and closes what it
// holds the regular way. Creating one catches the signals. On POSIX systems
// it watches the stop descriptor, on Windows the stop event; where it has
// neither, it looks every 100 ms. Qt Core.
#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;
#ifdef _WIN32
class QWinEventNotifier;
#endif

namespace platform {

class TStopNotifier : public QObject {
  Q_OBJECT

public:
  explicit TStopNotifier(QObject* Parent = nullptr);

signals:
  // Once, when the first stop signal has been noticed (after the quit).
  void Stopped(int Signal);

private:
  void Notice();

  QSocketNotifier* FNotifier = nullptr;
#ifdef _WIN32
  QWinEventNotifier* FEventNotifier = nullptr;
#endif
  QTimer* FTimer = nullptr;
  bool FNoticed = false;
};

}  // namespace platform
