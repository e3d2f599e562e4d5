// Bytes as hex text, both ways, for velquor_ctl: the `send` command reads the
// bytes of a frame's payload from hex digits, and --hex prints the bytes a
// command would send. Upper-case pairs separated by blanks, as the link's
// worked examples write them ("1B 00 F1"). Pure functions.
#pragma once

#include <string>
#include <string_view>

// "1B 00 F1" for the three bytes 1B, 00, F1; empty for no bytes.
std::string HexOfBytes(std::string_view Bytes);

// Appends the bytes that Word's hex digits stand for ("F10200", either case)
// to Bytes. False, Bytes unchanged and Error the reason, when Word holds an
// odd number of digits or a character that is not a hex digit.
bool AppendBytesOfHex(std::string_view Word, std::string& Bytes, std::string& Error);
