/*
 * Joins the signal handler to the event loop through one pipe shared by the whole process. The
 * pipe's descriptors also show that an instance is active: a second one installs nothing and its
 * FNotifier stays null.
 */
#include "board/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};
const int QuitSignals[] = {SIGINT, SIGTERM};

extern "C" void OnQuitSignal(int) {
  const char Byte = 1;
  // The interrupted code may be about to read errno, which write can change. A full pipe loses the
  // byte harmlessly, as those already in it wake the loop.
  const int Saved = errno;
  [[maybe_unused]] const ssize_t Ignored = write(SignalPipe[1], &Byte, 1);
  errno = Saved;
}

}  // namespace

TQuitSignals::TQuitSignals(QObject* Parent) : QObject(Parent) {
  if (SignalPipe[0] >= 0 || pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction Action {};
  Action.sa_handler = OnQuitSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (int Signal : QuitSignals) sigaction(Signal, &Action, nullptr);
  FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [] {
    char Bytes[16];
    while (read(SignalPipe[0], Bytes, sizeof Bytes) > 0) {
    }
    QCoreApplication::quit();
  });
}

TQuitSignals::~TQuitSignals() {
  if (!FNotifier) return;
  struct sigaction Action {};
  Action.sa_handler = SIG_DFL;
  sigemptyset(&Action.sa_mask);
  // The handlers go before the pipe closes, so none writes to a closed descriptor.
  for (int Signal : QuitSignals) sigaction(Signal, &Action, nullptr);
  delete FNotifier;
  FNotifier = nullptr;
  close(SignalPipe[0]);
  close(SignalPipe[1]);
  SignalPipe[0] = SignalPipe[1] = -1;
}
