// POSIX: a file name is its bytes; nothing to convert.
#include "platform/unicode_names.h"

#include <fcntl.h>

namespace platform {

std::vector<std::string> ProgramArguments(int Argc, const char* const* Argv) {
  return std::vector<std::string>(Argv, Argv + Argc);
}

int OpenFileDescriptor(const std::string& Path, int Flags) { return open(Path.c_str(), Flags); }

std::FILE* OpenFileStream(const std::string& Path, const char* Mode) { return std::fopen(Path.c_str(), Mode); }

}  // namespace platform
