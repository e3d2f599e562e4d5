// velquor_ctl's standard input and output as a shell tool has them: a read
// of standard input that fails (the descriptor closed, a directory given as
// input) is an error and not the end of an empty script, and output that
// cannot be written (a full disk, /dev/full, a closed descriptor) is an
// error and not success. The C++ library's own std::cin reports a failed
// read as the end of the input, so standard input is read here from its
// descriptor. POSIX descriptors, which MinGW's C library has as well.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

// Call first in main. A standard descriptor (0, 1, 2) that is closed gets
// /dev/null opened the wrong way round in its place (standard input for
// writing, the outputs for reading), so that no file or device that the
// program opens later takes that number, and every read of the input or
// write to an output fails with EBADF as on the closed descriptor.
void GuardStandardDescriptors();

// Standard input (descriptor 0), read directly. A read that fails makes the
// istream over it bad (its badbit), with errno left as the failed read set
// it; the end of the input is the end of the stream, as usual. A read
// interrupted by a signal is taken up again, unless the signal asked for a
// stop (platform/stop_signals.h): then, and as soon as a stop comes while it
// waits for input, the read fails with errno EINTR.
class TStandardInputBuffer : public std::streambuf {
protected:
  int_type underflow() override;

private:
  char FBuffer[65536];
};

// Flushes Out and the C library's standard output under it. False, Error
// the reason ("cannot write to standard output: No space left on device"),
// when any write to it failed, now or before.
bool FlushStandardOutput(std::ostream& Out, std::string& Error);
