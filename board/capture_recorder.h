// Keeps the raw bytes of one direction of the line in a file, exactly as
// they were received, so that --decode of the file later gives the same
// frames, errors and state. Each piece is written to the file as it is
// recorded (no buffer of its own), so the file is whole whenever the board
// stops, by a signal too. An existing file is kept unless overwriting is
// asked for. A failed write is told once; recording then stops. Plain C++
// over POSIX files.
#pragma once

#include <string>
#include <string_view>

class TCaptureRecorder {
public:
  TCaptureRecorder() = default;
  ~TCaptureRecorder();
  TCaptureRecorder(const TCaptureRecorder&) = delete;
  TCaptureRecorder& operator=(const TCaptureRecorder&) = delete;

  // Creates Path for writing; with Overwrite an existing file is emptied,
  // without it an existing file is an error. False, with the reason in
  // Error, when the file cannot be had; nothing is created or changed then.
  bool Open(const std::string& Path, bool Overwrite, std::string& Error);
  // Writes Bytes at the end of the file. False when this write failed: Error
  // then holds the reason, and this and every later call record nothing.
  // True (recording nothing) when not open or failed before.
  bool Record(std::string_view Bytes, std::string& Error);
  bool Failed() const { return FFailed; }

private:
  std::string FPath;
  int FFd = -1;
  bool FFailed = false;
};
