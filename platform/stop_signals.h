// A stop asked of one of our programs from outside: Ctrl+C (SIGINT), SIGTERM
// (a logout, a shutdown, kill, a test rig) and SIGHUP (its terminal closed).
// The mixer, velquor_ctl and the board all end on one as on a normal close:
// the port closed, the device's own settings put back, the lock file
// removed; then the program exits with 128 + the signal. The handler only
// records the signal and makes StopSignalFd readable; the program notices
// it in its loop (stop_notifier.h for the Qt programs) or in its waits
// (velquor_ctl polls the descriptor beside what it waits for). Further
// signals within kStopGraceSeconds of the first are taken as the same stop
// (a user pressing Ctrl+C twice, a rig that repeats its SIGTERM). On POSIX
// systems one after that, while the program is still held up on its way
// out, ends it at once, as that signal would without us, but only after the
// handler itself has put back the settings of every open port and removed
// its lock file (emergency_release.h). Plain POSIX, std::signal on Windows (SIGINT and
// SIGTERM there, no descriptor).
#pragma once

namespace platform {

// How long a program has to end after the first stop before another stop
// ends it at once.
constexpr int kStopGraceSeconds = 2;

// From here on SIGINT, SIGTERM and SIGHUP ask for a stop instead of ending
// the program at once. Interrupted system calls are not restarted, so a
// blocking call returns (EINTR) when a stop comes. Calling it again does
// nothing.
void CatchStopSignals();

// The signal that asked for a stop; 0 while none has.
int StopSignal();

// A descriptor that becomes readable once a stop has been asked for and
// stays so; poll it beside what the program waits for. -1 before
// CatchStopSignals and on systems without one (Windows).
int StopSignalFd();

// Where there is no such descriptor (Windows): an event (a Win32 HANDLE) that
// is set once a stop has been asked for and stays so, for an event loop to
// wait on. nullptr before CatchStopSignals and on POSIX systems.
void* StopSignalEvent();

// The exit status for a run that a stop ended: 128 + StopSignal().
int StoppedExitStatus();

// Waits until Fd has something to read (or has ended or failed, which the
// read then tells) or a stop is asked for, however long that takes. False
// when a stop has been asked for, before or during the wait. On Windows it
// does not wait: true unless a stop came already.
bool WaitReadableUnlessStopped(int Fd);

// Sleeps Milliseconds, cut short by a stop. False when a stop has been
// asked for, before or during the sleep.
bool SleepUnlessStopped(int Milliseconds);

}  // namespace platform
