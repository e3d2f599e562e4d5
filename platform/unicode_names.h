// File names in any script on every system. The programs keep their file
// names as UTF-8 strings. On Windows the C runtime's argv and its open and
// fopen speak the ANSI code page, which has no Cyrillic beside Latin and no
// emoji at all ("?????.vq"): there the arguments are taken from the UTF-16
// command line, and files are opened by their UTF-16 names. On POSIX systems
// a name is its bytes, passed on as they are.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The program's arguments, its name first: on Windows, when Argv is the
// process's own (main's), its UTF-16 command line as UTF-8; an Argv made by
// a caller (a test's) is read in the ANSI code page. Elsewhere Argv's bytes.
std::vector<std::string> ProgramArguments(int Argc, const char* const* Argv);

// open(2) of the file named Path (UTF-8 on Windows) with Flags: the
// descriptor, or -1 with errno set.
int OpenFileDescriptor(const std::string& Path, int Flags);

// fopen of the file named Path (UTF-8 on Windows) with Mode: the stream, or
// null with errno set.
std::FILE* OpenFileStream(const std::string& Path, const char* Mode);

}  // namespace platform
