// velquor_ctl's options, which all come before the first command word:
// everything from that word on is commands and their arguments, never
// options, so "gain ch1 -6" is a negative dB value. Options take their value
// as the next word or after '=' (--port=COM2); "--" ends them. Read by
// QCommandLineParser, as the mixer's are, so the words are Qt's own: -h and
// --help, -v and --version. Pure: prints nothing, changes nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mixer/mixer_commands.h"

struct TCtlOptions {
  std::string Port = "COM1";                 // --port: COMn, n or a device path
  std::uint8_t Address = mixer::kProcessorAddress;  // --address: the processor's device address
  std::optional<std::string> Script;         // --script: a file, or - for standard input
  bool Hex = false;                          // --hex: print the bytes, send nothing
  bool Help = false;                         // --help or -h
  bool Version = false;                      // --version or -v
  std::vector<std::string> CommandWords;     // the words from the first command word on
};

// Arguments without the program name, as bytes (kept byte for byte). False,
// Error the reason and Options partly filled, for an unknown option, an
// option without its value or a flag with one (Qt's words for those), a bad
// address, commands together with --script, or neither commands nor
// --script (unless --help or --version asks for no run).
bool ParseCtlOptions(const std::vector<std::string>& Arguments, TCtlOptions& Options, std::string& Error);
