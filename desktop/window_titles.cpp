#include "desktop/window_titles.h"

#ifndef _WIN32
#include <clocale>
#include <cstring>
#include <langinfo.h>
#endif

void KeepWindowTitlesLegible() {
#ifndef _WIN32
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  // Where the system has no C.UTF-8 the titles stay as the locale makes them.
  std::setlocale(LC_CTYPE, "C.UTF-8");
#endif
}
