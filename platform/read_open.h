// How our programs open a file that they only read (a script, a scene, the
// settings): without waiting. Opening a FIFO for reading waits for a writer,
// and a device may wait for its line; with O_NONBLOCK the open returns at
// once and the caller decides what to do with what it got (velquor_ctl waits
// for a script on a FIFO in a way that a stop ends; the mixer reads only
// regular files). Header only, on both systems.
#pragma once

#include <fcntl.h>

namespace platform {

#ifdef _WIN32
inline constexpr int kReadOpenFlags = O_RDONLY | O_BINARY;
#else
inline constexpr int kReadOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
#endif

}  // namespace platform
