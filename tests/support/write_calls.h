// How many write calls this thread has made, as the kernel counts them
// (/proc/thread-self/io), so a test can see how an operation cut its bytes
// into port writes: the far end of a pseudo-terminal sees only the bytes.
#pragma once

#include <cstdint>

namespace velquor::test {

// The thread's write system calls so far; -1 when the system does not say.
std::int64_t WriteCallsOfThisThread();

}  // namespace velquor::test
