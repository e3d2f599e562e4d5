// Decodes a saved capture of the mixer's stream, without a window: a line
// per frame and error, then the final state as text; or, with Json, only the
// final state as one JSON object, or with Scene as a scene. Reads a file, or
// standard input for "-".
// Relies on the board model for the decoding and on Qt Core for the JSON.
#pragma once

#include <cstdio>
#include <string>

struct TDecodeOptions {
  bool Json = false;
  bool Scene = false;  // only the final state, as a scene (a velquor_ctl script)
  bool Pace = false;  // read no faster than the serial line delivers
};

// Exit statuses of a decode.
constexpr int DecodeClean = 0;       // the capture had no errors
constexpr int DecodeHadErrors = 1;   // it had some; the state is printed all the same
constexpr int DecodeUnreadable = 2;  // the file could not be read; the reason went to Err

// Decodes Path and prints to Out; says why on Err when the file cannot be read
// (nothing goes to Out then). Returns one of the statuses above.
int DecodeCapture(const std::string& Path, const TDecodeOptions& Options, std::FILE* Out, std::FILE* Err);
