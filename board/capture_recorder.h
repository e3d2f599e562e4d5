// Keeps the raw bytes of one direction of the line in a file, exactly as
// they were received, so that --decode of the file later gives the same
// frames, errors and state. Each piece is written to the file as it is
// recorded (no buffer of its own), so the file is whole whenever the board
// stops, by a signal too. An existing file is kept unless overwriting is
// asked for. Only a regular file is recorded to, never a device, a FIFO or
// a file through a symbolic link, and the file is locked (flock) while it
// is recorded, so a second board cannot record to it at the same time. A
// failed write, or the file deleted while it is recorded (its folder
// removed), is told once; recording then stops. Plain C++ over POSIX files.
#pragma once

#include <string>
#include <string_view>

class TCaptureRecorder {
public:
  TCaptureRecorder() = default;
  ~TCaptureRecorder();
  TCaptureRecorder(const TCaptureRecorder&) = delete;
  TCaptureRecorder& operator=(const TCaptureRecorder&) = delete;

  // Creates Path for writing; with Overwrite an existing regular file is
  // emptied, without it an existing file is an error. False, with the
  // reason in Error, when the file cannot be had: it exists (without
  // Overwrite), it is a symbolic link (dangling or not), it is no regular
  // file, another recorder holds it, or the system refuses; an existing
  // file is not changed then.
  bool Open(const std::string& Path, bool Overwrite, std::string& Error);
  // Writes Bytes at the end of the file. False when this write failed or
  // the file turned out deleted: Error then holds the reason, and every
  // later call records nothing.
  // True (recording nothing) when not open or failed before.
  bool Record(std::string_view Bytes, std::string& Error);
  bool Failed() const { return FFailed; }

private:
  std::string FPath;
  int FFd = -1;
  bool FFailed = false;
};
