// velquor_ctl's options, which all come before the first command word:
// everything from that word on is commands and their arguments, never
// options, so "gain ch1 -6" is a negative dB value. Options take their value
// as the next word or after '=' (--port=COM2); "--" ends them. Pure.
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
  bool Version = false;                      // --version
  std::vector<std::string> CommandWords;     // the words from the first command word on
};

// Arguments without the program name. False, Error the reason and Options
// partly filled, for an unknown option, an option without its value, a bad
// address, commands together with --script, or neither commands nor
// --script (unless --help or --version asks for no run).
bool ParseCtlOptions(const std::vector<std::string>& Arguments, TCtlOptions& Options, std::string& Error);
