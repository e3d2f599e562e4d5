// UUCP lock files. A new lock is written whole to a file of its own in the
// lock folder and then linked to its name, so that another program never
// reads a half-written pid and two programs taking the same lock at once
// cannot both succeed (link fails when the name exists).
#include "platform/uucp_lock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kRunLock = "/run/lock";
constexpr const char* kVarLock = "/var/lock";
constexpr const char* kDevicePrefix = "/dev/";
constexpr const char* kLockPrefix = "LCK..";
// The most a lock file holds that is worth reading: a pid in text.
constexpr std::size_t kLockTextMax = 64;
// Takes a stale lock away and puts ours in its place at most this often in
// one call, so that two programs replacing each other's files cannot loop.
constexpr int kTakeAttempts = 3;
// How long a lock file counts as live while its process is still opening
// the device (a program writes its lock just before it opens).
constexpr long kFreshLockMilliseconds = 500;

// The pid in a lock file's text (blanks around it allowed); 0 when it is
// not one.
pid_t PidOfText(const std::string& Text) {
  char* End = nullptr;
  errno = 0;
  const long Pid = std::strtol(Text.c_str(), &End, 10);
  if (errno != 0 || End == Text.c_str() || Pid <= 0 || Pid > 0x7FFFFFFF) return 0;
  for (; *End; ++End)
    if (*End != ' ' && *End != '\n' && *End != '\t' && *End != '\r') return 0;
  return static_cast<pid_t>(Pid);
}

// The pid that the lock file at Path holds; 0 when there is none.
pid_t PidInLockFile(const std::string& Path) {
  const int Fd = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) return 0;
  char Text[kLockTextMax + 1];
  ssize_t Count;
  do Count = read(Fd, Text, kLockTextMax);
  while (Count < 0 && errno == EINTR);
  close(Fd);
  if (Count <= 0) return 0;
  Text[Count] = '\0';
  return PidOfText(Text);
}

// A zombie has a pid but holds nothing any more.
bool IsZombie(pid_t Pid) {
  char Path[64];
  std::snprintf(Path, sizeof Path, "/proc/%d/stat", static_cast<int>(Pid));
  std::FILE* Stat = std::fopen(Path, "re");
  if (!Stat) return false;
  char Line[512] = {};
  const bool Read = std::fgets(Line, sizeof Line, Stat) != nullptr;
  std::fclose(Stat);
  if (!Read) return false;
  // "pid (command) S ...": the state follows the last ')'.
  const std::string Text = Line;
  const std::size_t Close = Text.rfind(')');
  return Close != std::string::npos && Close + 2 < Text.size() && Text[Close + 2] == 'Z';
}

bool IsRunning(pid_t Pid) { return Pid > 0 && (kill(Pid, 0) == 0 || errno == EPERM) && !IsZombie(Pid); }

// The very same device file: a pseudo-terminal or an adapter made anew
// under an old name has the old number and inode but another change time.
bool SameDeviceFile(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino && A.st_rdev == B.st_rdev &&
         A.st_ctim.tv_sec == B.st_ctim.tv_sec && A.st_ctim.tv_nsec == B.st_ctim.tv_nsec;
}

// Whether process Pid has Device open, as far as this process can see:
// true when its descriptors cannot be read (another user's process, or no
// /proc), false only when none of them is Device.
bool MayHoldDevice(pid_t Pid, const struct stat& Device) {
  const std::string Folder = "/proc/" + std::to_string(Pid) + "/fd";
  DIR* Descriptors = opendir(Folder.c_str());
  if (!Descriptors) return true;
  bool Holds = false;
  while (dirent* Entry = readdir(Descriptors)) {
    struct stat Open {};
    if (Entry->d_name[0] != '.' && stat((Folder + "/" + Entry->d_name).c_str(), &Open) == 0 &&
        SameDeviceFile(Open, Device)) {
      Holds = true;
      break;
    }
  }
  closedir(Descriptors);
  return Holds;
}

// Whether the lock file at Path, naming Pid, stands for a live hold of
// DevicePath: its process runs, and has the device open or has only just
// written the lock (a program writes its lock before it opens the device).
// A running process that holds no such device left its lock behind when
// the device went away (an adapter pulled, a pseudo-terminal closed).
bool IsLiveLock(const std::string& Path, pid_t Pid, const std::string& DevicePath) {
  if (!IsRunning(Pid)) return false;
  struct stat Lock {}, Device {};
  if (stat(Path.c_str(), &Lock) != 0 || stat(DevicePath.c_str(), &Device) != 0) return true;
  timespec Now {};
  clock_gettime(CLOCK_REALTIME, &Now);
  const long long AgeMs = (static_cast<long long>(Now.tv_sec) - Lock.st_mtim.tv_sec) * 1000 +
                          (Now.tv_nsec - Lock.st_mtim.tv_nsec) / 1000000;
  // A lock written before the device was made was for another device of the
  // name (a pseudo-terminal's name goes to a new one as soon as the old one
  // is closed, and some programs close before they remove their lock).
  const bool MadeAfterTheLock =
      Device.st_ctim.tv_sec > Lock.st_mtim.tv_sec ||
      (Device.st_ctim.tv_sec == Lock.st_mtim.tv_sec && Device.st_ctim.tv_nsec > Lock.st_mtim.tv_nsec);
  // A lock dated in the future (a clock set wrong when it was written) is no
  // fresher than an old one: whether its process holds the device decides.
  const bool Fresh = AgeMs >= 0 && AgeMs < kFreshLockMilliseconds;
  if (Fresh && !MadeAfterTheLock) return true;
  return MayHoldDevice(Pid, Device);
}

// Our lock file's text: the pid in ten characters, right-aligned, and a newline.
std::string LockText(pid_t Pid) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "%10d\n", static_cast<int>(Pid));
  return Text;
}

}  // namespace

std::string UucpLockFolder() {
  struct stat Info {};
  if (stat(kRunLock, &Info) == 0 && S_ISDIR(Info.st_mode)) return kRunLock;
  return kVarLock;
}

std::string UucpLockName(const std::string& DevicePath) {
  std::string Name;
  const std::string Prefix = kDevicePrefix;
  if (DevicePath.compare(0, Prefix.size(), Prefix) == 0) {
    Name = DevicePath.substr(Prefix.size());
  } else {
    const std::size_t Slash = DevicePath.rfind('/');
    Name = Slash == std::string::npos ? DevicePath : DevicePath.substr(Slash + 1);
  }
  for (char& Character : Name)
    if (Character == '/') Character = '_';
  return kLockPrefix + Name;
}

std::string UucpLockPath(const std::string& DevicePath) {
  return UucpLockFolder() + "/" + UucpLockName(DevicePath);
}

pid_t LiveUucpLockHolder(const std::string& DevicePath) {
  const std::string Path = UucpLockPath(DevicePath);
  const pid_t Pid = PidInLockFile(Path);
  return Pid != 0 && IsLiveLock(Path, Pid, DevicePath) ? Pid : 0;
}

TUucpLockResult TakeUucpLock(const std::string& DevicePath, pid_t& Holder) {
  Holder = 0;
  const std::string Folder = UucpLockFolder();
  const std::string Path = UucpLockPath(DevicePath);
  const pid_t Self = getpid();
  const std::string Text = LockText(Self);
  // Written whole beside the lock, then linked to its name.
  std::string Staging = Folder + "/LTMP.XXXXXX";
  const int Fd = mkostemp(Staging.data(), O_CLOEXEC);
  if (Fd < 0) return TUucpLockResult::NotWritable;
  // Readable by every program that checks locks, as the convention has it.
  fchmod(Fd, 0644);
  const bool Written = write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
  close(Fd);
  TUucpLockResult Result = TUucpLockResult::NotWritable;
  for (int Attempt = 0; Written && Attempt < kTakeAttempts; ++Attempt) {
    if (link(Staging.c_str(), Path.c_str()) == 0) {
      Result = TUucpLockResult::Taken;
      break;
    }
    if (errno != EEXIST) break;
    const pid_t Other = PidInLockFile(Path);
    if (Other == Self) {
      Result = TUucpLockResult::Taken;
      break;
    }
    if (Other != 0 && IsLiveLock(Path, Other, DevicePath)) {
      Holder = Other;
      Result = TUucpLockResult::HeldBy;
      break;
    }
    // Stale (or not a lock at all): taken away, and ours linked in its place.
    if (unlink(Path.c_str()) != 0 && errno != ENOENT) break;
  }
  unlink(Staging.c_str());
  return Result;
}

void ReleaseUucpLock(const std::string& DevicePath) {
  const std::string Path = UucpLockPath(DevicePath);
  if (PidInLockFile(Path) == getpid()) unlink(Path.c_str());
}

}  // namespace platform
