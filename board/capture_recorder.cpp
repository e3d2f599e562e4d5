#include "board/capture_recorder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device_name.h"

namespace {

constexpr mode_t FileMode = 0666;  // less the user's umask

bool IsLink(const std::string& Path) {
  struct stat Info {};
  return lstat(Path.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode);
}

// Why Path could not be opened, errno as the open left it.
std::string OpenFailure(const std::string& Path, int Reason) {
  const std::string Start = "cannot record to " + platform::LegibleDevicePath(Path) + ": ";
  if (Reason == ELOOP || (Reason == EEXIST && IsLink(Path)))
    return Start + "it is a symbolic link (a recording is written to a regular file only, never through a link)";
  if (Reason == EEXIST) return Start + "the file exists (--force overwrites it)";
  if (Reason == ENXIO) return Start + "it is not a regular file";
  return Start + std::strerror(Reason);
}

}  // namespace

TCaptureRecorder::~TCaptureRecorder() {
  if (FFd >= 0) close(FFd);
}

bool TCaptureRecorder::Open(const std::string& Path, bool Overwrite, std::string& Error) {
  // No O_TRUNC: nothing is emptied before the file is known to be a regular
  // file that no other recorder holds. O_NONBLOCK so that a FIFO is refused
  // at once instead of waiting for a reader.
  const int Mode = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | (Overwrite ? 0 : O_EXCL);
  const int Fd = open(Path.c_str(), Mode, FileMode);
  if (Fd < 0) {
    Error = OpenFailure(Path, errno);
    return false;
  }
  const auto Refuse = [&](const std::string& Reason) {
    close(Fd);
    Error = "cannot record to " + platform::LegibleDevicePath(Path) + ": " + Reason;
    return false;
  };
  struct stat Info {};
  if (fstat(Fd, &Info) != 0) return Refuse(std::strerror(errno));
  if (!S_ISREG(Info.st_mode)) return Refuse("it is not a regular file");
  if (flock(Fd, LOCK_EX | LOCK_NB) != 0)
    return Refuse(errno == EWOULDBLOCK ? "another program is recording to it" : std::strerror(errno));
  if (Overwrite && ftruncate(Fd, 0) != 0) return Refuse(std::strerror(errno));
  const int Flags = fcntl(Fd, F_GETFL);
  if (Flags < 0 || fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) != 0) return Refuse(std::strerror(errno));
  if (FFd >= 0) close(FFd);
  FFd = Fd;
  FPath = Path;
  FFailed = false;
  return true;
}

bool TCaptureRecorder::Record(std::string_view Bytes, std::string& Error) {
  if (FFd < 0 || FFailed) return true;
  const auto Stop = [&](const std::string& Reason) {
    Error = "recording to " + platform::LegibleDevicePath(FPath) + " stopped: " + Reason;
    FFailed = true;
    return false;
  };
  while (!Bytes.empty()) {
    const ssize_t Wrote = write(FFd, Bytes.data(), Bytes.size());
    if (Wrote < 0 && errno == EINTR) continue;
    if (Wrote <= 0) return Stop(std::strerror(Wrote < 0 ? errno : EIO));
    Bytes.remove_prefix(static_cast<std::size_t>(Wrote));
  }
  // A file that no folder holds any more takes every byte and keeps none.
  struct stat Info {};
  if (fstat(FFd, &Info) == 0 && Info.st_nlink == 0) return Stop("the file was deleted (or its folder removed)");
  return true;
}
