/*
 * An event filter on the application waits for the first paint event of a QDialog, then queues a
 * zero timer whose callback prints the CPU times and ends the process.
 */
#include "bench/dialog_shown.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace velquor::bench {

namespace {

struct TCpu {
  long User;
  long System;
};

TCpu ProcessCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto micros = [](const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; };
  return {micros(usage.ru_utime), micros(usage.ru_stime)};
}

class TDialogWatch : public QObject {
public:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // FSeen keeps later paints from queuing a second report.
    if (!FSeen && Event->type() == QEvent::Paint && qobject_cast<QDialog*>(Watched)) {
      FSeen = true;
      // After this paint and those of its controls, which the same flush makes.
      QTimer::singleShot(0, [] {
        const TCpu cpu = ProcessCpu();
        std::printf("dialog_cpu_us %ld\ndialog_user_us %ld\ndialog_sys_us %ld\n", cpu.User + cpu.System, cpu.User,
                    cpu.System);
        // _exit does not flush stdio buffers, so text still held for a pipe or file would be lost.
        std::fflush(stdout);
        _exit(0);
      });
    }
    return false;
  }

private:
  bool FSeen = false;
};

}  // namespace

void ReportWhenDialogShown() { qApp->installEventFilter(new TDialogWatch); }

}  // namespace velquor::bench
