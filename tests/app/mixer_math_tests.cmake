velquor_add_test(gain_law_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/gain_law_test.cpp LIBS velquor_mixer_math)
velquor_add_test(mixer_program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/mixer_program_test.cpp LIBS velquor_mixer_math)
