// Decodes a saved capture of the mixer's stream, without a window: a line
// per frame and error, then the final state as text; or, with Json, only the
// final state as one JSON object, or with Scene as a scene. Reads a file, or
// standard input for "-".
// Relies on the board model for the decoding and on Qt Core for the JSON.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

struct TDecodeOptions {
  bool Json = false;
  bool Scene = false;  // only the final state, as a scene (a velquor_ctl script)
  bool Pace = false;  // read no faster than the serial line delivers
  std::string VcdPath;  // also write the stream as a Value Change Dump there (replaced whole)
  // The signal that asked for a stop, 0 while none has; asked after each
  // piece read and after a read that a signal interrupted.
  std::function<int()> StopSignal;
};

// Exit statuses of a decode.
constexpr int DecodeClean = 0;       // the capture had no errors
constexpr int DecodeHadErrors = 1;   // it had some; the state is printed all the same
constexpr int DecodeUnreadable = 2;  // the file could not be read, or Out not written; the reason went to Err
constexpr int DecodeStoppedBase = 128;  // plus the signal that stopped it

// Decodes Path and prints to Out; says why on Err when the file cannot be read
// (nothing goes to Out then) or Out cannot be written (the decoding stops
// there). A stop (StopSignal) ends the decoding where it is: the lines of what
// was decoded are written, the final state is not, and Err says so. A
// waveform file (VcdPath) that cannot be written whole is left as it was,
// and Err says why (DecodeUnreadable); a stop leaves it as it was too.
// Returns one of the statuses above.
int DecodeCapture(const std::string& Path, const TDecodeOptions& Options, std::FILE* Out, std::FILE* Err);
