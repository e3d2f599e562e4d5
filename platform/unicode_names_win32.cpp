// Windows: UTF-16 to UTF-8 and back with the system's own conversions, the
// command line split by the shell's rules (CommandLineToArgvW), as the C
// runtime splits the ANSI one.
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

#include "platform/unicode_names.h"

namespace platform {

namespace {

std::string Utf8Of(const wchar_t* Text) {
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
  if (Size <= 1) return {};
  std::string Result(static_cast<std::size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, -1, Result.data(), Size, nullptr, nullptr);
  Result.resize(static_cast<std::size_t>(Size) - 1);
  return Result;
}

std::wstring WideOf(const std::string& Text, UINT CodePage) {
  const int Size = MultiByteToWideChar(CodePage, 0, Text.c_str(), -1, nullptr, 0);
  if (Size <= 1) return {};
  std::wstring Result(static_cast<std::size_t>(Size), L'\0');
  MultiByteToWideChar(CodePage, 0, Text.c_str(), -1, Result.data(), Size);
  Result.resize(static_cast<std::size_t>(Size) - 1);
  return Result;
}

}  // namespace

std::vector<std::string> ProgramArguments(int Argc, const char* const* Argv) {
  std::vector<std::string> Arguments;
  if (Argv == const_cast<const char* const*>(__argv)) {
    int Count = 0;
    if (wchar_t** Wide = CommandLineToArgvW(GetCommandLineW(), &Count)) {
      // The C runtime made Argv from this very line: the same words.
      if (Count == Argc) {
        for (int Index = 0; Index < Count; ++Index) Arguments.push_back(Utf8Of(Wide[Index]));
        LocalFree(Wide);
        return Arguments;
      }
      LocalFree(Wide);
    }
  }
  for (int Index = 0; Index < Argc; ++Index) Arguments.push_back(Utf8Of(WideOf(Argv[Index], CP_ACP).c_str()));
  return Arguments;
}

int OpenFileDescriptor(const std::string& Path, int Flags) { return _wopen(WideOf(Path, CP_UTF8).c_str(), Flags); }

std::FILE* OpenFileStream(const std::string& Path, const char* Mode) {
  return _wfopen(WideOf(Path, CP_UTF8).c_str(), WideOf(Mode, CP_UTF8).c_str());
}

}  // namespace platform
