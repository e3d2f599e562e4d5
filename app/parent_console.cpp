#include "app/parent_console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

namespace {

// True when the stream has a handle to write to (a console, a file, a pipe).
bool HasHandle(DWORD Stream) {
  const HANDLE Handle = GetStdHandle(Stream);
  return Handle != nullptr && Handle != INVALID_HANDLE_VALUE && GetFileType(Handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
  const bool Out = HasHandle(STD_OUTPUT_HANDLE), Err = HasHandle(STD_ERROR_HANDLE);
  if (Out && Err) return;
  // Fails when the parent has no console (started from Explorer) or this
  // process has one already: then there is nothing to attach to.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!Out) std::freopen("CONOUT$", "w", stdout);
  if (!Err) std::freopen("CONOUT$", "w", stderr);
}

#else

void UseParentConsole() {}

#endif
