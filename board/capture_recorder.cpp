#include "board/capture_recorder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr mode_t FileMode = 0666;  // less the user's umask

}  // namespace

TCaptureRecorder::~TCaptureRecorder() {
  if (FFd >= 0) close(FFd);
}

bool TCaptureRecorder::Open(const std::string& Path, bool Overwrite, std::string& Error) {
  const int Mode = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (Overwrite ? O_TRUNC : O_EXCL);
  const int Fd = open(Path.c_str(), Mode, FileMode);
  if (Fd < 0) {
    Error = errno == EEXIST ? "cannot record to " + Path + ": the file exists (--force overwrites it)"
                            : "cannot record to " + Path + ": " + std::strerror(errno);
    return false;
  }
  if (FFd >= 0) close(FFd);
  FFd = Fd;
  FPath = Path;
  FFailed = false;
  return true;
}

bool TCaptureRecorder::Record(std::string_view Bytes, std::string& Error) {
  if (FFd < 0 || FFailed) return true;
  while (!Bytes.empty()) {
    const ssize_t Wrote = write(FFd, Bytes.data(), Bytes.size());
    if (Wrote < 0 && errno == EINTR) continue;
    if (Wrote <= 0) {
      Error = "recording to " + FPath + " stopped: " + std::strerror(Wrote < 0 ? errno : EIO);
      FFailed = true;
      return false;
    }
    Bytes.remove_prefix(static_cast<std::size_t>(Wrote));
  }
  return true;
}
