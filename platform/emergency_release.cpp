/*
 * Keeps a fixed table of open ports that a signal handler can walk without taking a lock or
 * allocating memory. A slot passes from kFree through kFilling to kNoted, and the release acts on
 * kNoted slots only, so a handler that interrupts the filling skips the half-written entry.
 * Forgetting a port returns its slot to kFree.
 */
#include "platform/emergency_release.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSlotCount = 8;
enum TSlotState : int { kFree, kFilling, kNoted };

struct TSlot {
  std::atomic<int> State{kFree};
  int Fd = -1;
  termios AtOpen{};
  char LockPath[PATH_MAX] = {};
};

TSlot Slots[kSlotCount];
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

// Whether the lock file at Path holds this process's pid, read with plain
// system calls ("%10d\n").
bool HoldsOurPid(const char* Path) {
  // O_NONBLOCK keeps a FIFO at this path from blocking the handler; with O_NOFOLLOW a symbolic
  // link there fails the open.
  const int Fd = open(Path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) return false;
  char Text[32];
  const ssize_t Count = read(Fd, Text, sizeof Text);
  close(Fd);
  long Pid = 0;
  bool Digits = false;
  for (ssize_t i = 0; i < Count; ++i) {
    if (Text[i] >= '0' && Text[i] <= '9') {
      Pid = Pid * 10 + (Text[i] - '0');
      Digits = true;
    } else if (Text[i] != ' ' && Text[i] != '\n') {
      return false;
    }
  }
  // An empty file or a failed read (Count is -1) leaves Digits false.
  return Digits && Pid == static_cast<long>(getpid());
}

}  // namespace

void NoteOpenPort(int Fd, const termios& AtOpen, const std::string& LockPath) {
  // The terminating zero must fit too; otherwise nothing is noted, not even the settings.
  if (LockPath.size() >= PATH_MAX) return;
  for (TSlot& Slot : Slots) {
    int Expected = kFree;
    if (!Slot.State.compare_exchange_strong(Expected, kFilling)) continue;
    Slot.Fd = Fd;
    Slot.AtOpen = AtOpen;
    std::memcpy(Slot.LockPath, LockPath.c_str(), LockPath.size() + 1);
    // Stored last, so that kNoted implies complete fields.
    Slot.State.store(kNoted);
    return;
  }
}

void ForgetOpenPort(int Fd) {
  for (TSlot& Slot : Slots)
    if (Slot.State.load() == kNoted && Slot.Fd == Fd) Slot.State.store(kFree);
}

void ReleaseOpenPortsNow() {
  for (TSlot& Slot : Slots) {
    if (Slot.State.load() != kNoted) continue;
    tcsetattr(Slot.Fd, TCSANOW, &Slot.AtOpen);
    ioctl(Slot.Fd, TIOCNXCL);
    if (Slot.LockPath[0] != '\0' && HoldsOurPid(Slot.LockPath)) unlink(Slot.LockPath);
  }
}

}  // namespace platform
