# Sourced by the scripts that build or run tests: how many jobs they run at
# once. All cores, unless the user set CMake's or CTest's own variable for it
# (a shared machine, a laptop on battery): CMAKE_BUILD_PARALLEL_LEVEL for
# builds, CTEST_PARALLEL_LEVEL for tests.
build_jobs() { printf '%s\n' "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; }
test_jobs() { printf '%s\n' "${CTEST_PARALLEL_LEVEL:-$(nproc)}"; }
