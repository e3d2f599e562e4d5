# The programs' features that need a library from outside (MIDI through
# RtMidi and JACK, ...). A feature is never dropped without a word: it is on
# unless the user turns it off (-DVELQUOR_<NAME>=OFF); while it is on, a
# library it needs that is not found stops the configure step with the
# package to install; and a build with a feature turned off says so in every
# program's --version.
#
# A feature plugs in with two calls, in a file of its own included from the
# top-level CMakeLists.txt (cmake/VelquorRtMidi.cmake is MIDI's):
#
#   velquor_feature(NAME "what it gives the user")
#     The option VELQUOR_<NAME> (ON), and the feature in the list that
#     --version reads. The feature's code then tests if(VELQUOR_<NAME>).
#
#   velquor_feature_needs(NAME TARGET <target> WHAT <library> PACKAGE <Debian package>
#                         [WINDOWS <how the Windows build gets it>])
#     After the feature's own search for the library, and only while the
#     feature is on: stops when <target> does not exist, naming the library,
#     the package (or, when building for Windows, the WINDOWS text) and the
#     option that turns the feature off.
#
# A feature's library that our scripts build for Windows has its Debian
# source version noted beside its build, for the third-party notices:
#
#   velquor_noted_version(<variable> <name> <prefix>)
#     Sets <variable> to the first line of <prefix>/share/doc/<name>/VERSION
#     when that file is there; leaves <variable> as it is otherwise.
#
# velquor_version.h (VELQUOR_VERSION, and VELQUOR_BUILT_WITHOUT: "" or the
# line "built without MIDI (-DVELQUOR_MIDI=OFF)\n" that follows the version
# line) is written at the end of the top-level directory, once every feature
# has been declared.

function(velquor_feature name summary)
  option(VELQUOR_${name} "${summary}" ON)
  set_property(GLOBAL APPEND PROPERTY VELQUOR_FEATURES ${name})
  if(VELQUOR_${name})
    message(STATUS "Feature ${name} (${summary}): on")
  else()
    message(STATUS "Feature ${name} (${summary}): off (-DVELQUOR_${name}=OFF)")
  endif()
endfunction()

function(velquor_feature_needs name)
  cmake_parse_arguments(PARSE_ARGV 1 need "" "TARGET;WHAT;PACKAGE;WINDOWS" "")
  if(NOT VELQUOR_${name} OR TARGET ${need_TARGET})
    return()
  endif()
  if(WIN32 AND need_WINDOWS)
    set(remedy "${need_WINDOWS}")
  else()
    set(remedy "install the package ${need_PACKAGE} (sudo apt-get install ${need_PACKAGE}; script/setup demo \
installs every package the programs need)")
  endif()
  message(FATAL_ERROR "${name} needs ${need_WHAT}, which was not found: ${remedy}. Or build without ${name}: "
                      "-DVELQUOR_${name}=OFF.")
endfunction()

function(velquor_noted_version variable name prefix)
  set(version_file "${prefix}/share/doc/${name}/VERSION")
  if(EXISTS "${version_file}")
    file(STRINGS "${version_file}" version LIMIT_COUNT 1)
    set(${variable} "${version}" PARENT_SCOPE)
  endif()
endfunction()

# Writes velquor_version.h; called at the end of the top-level directory.
function(velquor_write_version_header)
  get_property(features GLOBAL PROPERTY VELQUOR_FEATURES)
  set(turned_off "")
  set(turned_off_options "")
  foreach(name IN LISTS features)
    if(NOT VELQUOR_${name})
      list(APPEND turned_off ${name})
      list(APPEND turned_off_options -DVELQUOR_${name}=OFF)
    endif()
  endforeach()
  set(VELQUOR_BUILT_WITHOUT "")
  if(turned_off)
    list(JOIN turned_off ", " turned_off)
    list(JOIN turned_off_options " " turned_off_options)
    set(VELQUOR_BUILT_WITHOUT "built without ${turned_off} (${turned_off_options})\\n")
  endif()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/velquor_version.h.in ${CMAKE_BINARY_DIR}/generated/velquor_version.h @ONLY)
endfunction()
cmake_language(DEFER CALL velquor_write_version_header)

# The header's target, which every program that prints its version links.
add_library(velquor_version INTERFACE)
target_include_directories(velquor_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
