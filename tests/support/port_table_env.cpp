/*
 * Joins the paths with colons into the environment variable and puts the earlier state back on
 * destruction, telling an unset variable from an empty one.
 */
#include "tests/support/port_table_env.h"

#include <stdlib.h>

namespace velquor::test {

namespace {
constexpr const char* kVariable = "VELQUOR_SERIAL_PORTS";
}

ScopedPortTable::ScopedPortTable(const std::vector<std::string>& paths) {
  if (const char* old = getenv(kVariable)) FPrevious = old;
  std::string table;
  // An empty path keeps its place: "a", "", "b" becomes "a::b".
  for (std::size_t i = 0; i < paths.size(); ++i) table += (i ? ":" : "") + paths[i];
  setenv(kVariable, table.c_str(), 1);
}

ScopedPortTable::~ScopedPortTable() {
  if (FPrevious)
    setenv(kVariable, FPrevious->c_str(), 1);
  else
    unsetenv(kVariable);
}

}  // namespace velquor::test
