/*
 * Scans the name and number pairs of /proc/thread-self/io up to "syscw:"; a file that cannot be
 * opened ends at -1.
 */
#include "tests/support/write_calls.h"

#include <fstream>
#include <string>

namespace velquor::test {

std::int64_t WriteCallsOfThisThread() {
#ifdef _WIN32
  return -1;
#else
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
#endif
}

}  // namespace velquor::test
