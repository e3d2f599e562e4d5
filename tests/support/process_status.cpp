/*
 * Reads process figures from the text files under /proc and heap use from the allocator. Each call
 * takes a fresh reading and nothing is kept between calls, so a test compares two readings itself.
 */
#include "tests/support/process_status.h"

#include <dirent.h>
#include <fstream>
#include <malloc.h>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (its allocator_interface.h, declared
// here as not every compiler installs the header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace velquor::faults {

long StatusKilobytes(const std::string& Field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The colon makes the whole field name match, not just the start of a longer one.
  const std::string prefix = Field + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::istringstream value(line.substr(prefix.size()));
    long kilobytes = -1;
    value >> kilobytes;
    return kilobytes;
  }
  return -1;
}

int OpenDescriptorCount() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  // With only 0, 1 and 2 open, the loop counts 4 and the result is 3.
  return count - 1;  // the directory stream's own descriptor
}

std::size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  // Blocks served by mmap are counted apart from those in the arenas, so large allocations would
  // be missed without hblkhd.
  return info.uordblks + info.hblkhd;
#endif
}

bool CatchesSignal(long Pid, int Signal) {
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  std::string line;
  // The mask is hexadecimal with signal 1 in the lowest bit: signal 15 is bit 14, so a mask of
  // 4000 gives true. If the process is gone, there is no line to read and the answer is false.
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (Signal - 1)) & 1;
  return false;
}

}  // namespace velquor::faults
