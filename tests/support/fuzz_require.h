// The check of a fuzz target: a property that does not hold is a finding,
// reported with the property and its line before the target aborts (which
// libFuzzer records as a crash, with the input that did it).
#pragma once

#include <cstdio>
#include <cstdlib>

#define VELQUOR_FUZZ_REQUIRE(Holds)                                                               \
  do {                                                                                            \
    if (!(Holds)) {                                                                               \
      std::fprintf(stderr, "fuzz: %s:%d: this does not hold: %s\n", __FILE__, __LINE__, #Holds); \
      std::abort();                                                                               \
    }                                                                                             \
  } while (false)
