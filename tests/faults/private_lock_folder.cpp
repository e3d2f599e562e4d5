// The private lock folder: unshare(2) and a tmpfs mount. The namespace is
// the calling thread's, and the processes it starts inherit it.
#include "tests/faults/private_lock_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "platform/uucp_lock.h"

namespace velquor::faults {

namespace {

bool WriteWhole(const char* Path, const std::string& Text) {
  const int Fd = open(Path, O_WRONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  const bool Written = write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
  close(Fd);
  return Written;
}

bool Failed(std::string& Why, const std::string& What) {
  Why = What + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool UseLockFolderOfOurOwn(std::string& Why) {
  if (unshare(CLONE_NEWNS) != 0) {
    // Not root: a user namespace of our own gives the right to mount in it.
    const uid_t Uid = geteuid();
    const gid_t Gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Failed(Why, "no mount namespace of our own");
    if (!WriteWhole("/proc/self/setgroups", "deny") ||
        !WriteWhole("/proc/self/uid_map", std::to_string(Uid) + " " + std::to_string(Uid) + " 1") ||
        !WriteWhole("/proc/self/gid_map", std::to_string(Gid) + " " + std::to_string(Gid) + " 1"))
      return Failed(Why, "the user namespace's identity");
  }
  // Our mounts stay ours: none of them reaches the machine's namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed(Why, "a private mount tree");
  const std::string Folder = platform::UucpLockFolder();
  if (mount("tmpfs", Folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=1777,size=1m") != 0)
    return Failed(Why, "a tmpfs on " + Folder);
  return true;
}

}  // namespace velquor::faults
