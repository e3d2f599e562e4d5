/*
 * Looks for the wine_get_version export in the loaded ntdll, which Windows' own ntdll lacks.
 */
#include "tests/support/under_wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace velquor::test {

bool RunningUnderWine() {
#ifdef _WIN32
  const HMODULE Ntdll = GetModuleHandleA("ntdll.dll");
  return Ntdll && GetProcAddress(Ntdll, "wine_get_version");
#else
  return false;
#endif
}

}  // namespace velquor::test
