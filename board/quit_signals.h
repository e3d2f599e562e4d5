// Ends the Qt event loop on SIGINT and SIGTERM, so that the board stops as
// when its window is closed: the tap device gets its settings back and the
// recordings are closed whole. The signal handler only writes a byte to a
// pipe; the loop reads it (a socket notifier) and quits. One per program.
// Qt Core and POSIX.
#pragma once

#include <QObject>

class QSocketNotifier;

class TQuitSignals : public QObject {
  Q_OBJECT

public:
  explicit TQuitSignals(QObject* Parent = nullptr);
  ~TQuitSignals() override;

  // True when the handlers are in place.
  bool Installed() const { return FNotifier != nullptr; }

private:
  QSocketNotifier* FNotifier = nullptr;
};
