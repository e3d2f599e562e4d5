// What the kernel and the allocator say about this process (and whether
// another one catches a signal): resident and
// peak memory (/proc/self/status), open file descriptors (/proc/self/fd) and
// the heap bytes in use. Under AddressSanitizer freed blocks sit in its
// quarantine and still count as resident, so the heap figure comes from the
// sanitizer's allocator there and from the C library's otherwise. Linux only.
#pragma once

#include <cstddef>
#include <string>

namespace velquor::faults {

// The value in kB of a "Vm..." line of /proc/self/status (VmRSS, VmHWM);
// -1 when the line is missing.
long StatusKilobytes(const std::string& Field);
// The number of file descriptors open in this process; -1 when it cannot be
// read.
int OpenDescriptorCount();
// Heap bytes allocated and not yet freed.
std::size_t LiveHeapBytes();
// Whether process Pid has a handler in place for Signal (its mask of caught
// signals in /proc/<pid>/status): a test sends a stop signal only once the
// program can act on it.
bool CatchesSignal(long Pid, int Signal);

}  // namespace velquor::faults
