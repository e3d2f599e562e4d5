# The idle mixer, whose wake-ups script/bench counts (and script/bench-wine
# under Wine, from the Windows tree, which has the tests' helpers but no
# Google Benchmark).
add_executable(velquor_bench_mixer_idle ${CMAKE_CURRENT_LIST_DIR}/mixer_idle.cpp)
target_link_libraries(velquor_bench_mixer_idle PRIVATE velquor_app velquor_test_helpers velquor_test_startup)
