# The gain law, the coefficient map and the mixing program image: pure units
# of the mixer window, kept in their own library so that they are tested
# without the window.
add_library(velquor_mixer_math STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gain_law.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixer_program.cpp)
target_include_directories(velquor_mixer_math PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velquor_mixer_math PUBLIC Qt6::Core)
