# RtMidi, for the mixer's MIDI ports: Debian's librtmidi-dev on Linux
# (pkg-config); for Windows the MinGW build that script/windows-rtmidi caches,
# found through CMAKE_PREFIX_PATH. Defines the target PkgConfig::RTMIDI when
# found, and VELQUOR_RTMIDI_VERSION for the third-party notices (pkg-config's,
# or the Debian source version that script/windows-rtmidi noted beside its
# build). Without RtMidi the mixer is built without MIDI.
if(WIN32)
  find_path(RTMIDI_INCLUDE_DIR RtMidi.h PATH_SUFFIXES rtmidi)
  find_library(RTMIDI_LIBRARY NAMES rtmidi)
  if(RTMIDI_INCLUDE_DIR AND RTMIDI_LIBRARY)
    add_library(PkgConfig::RTMIDI STATIC IMPORTED GLOBAL)
    set_target_properties(PkgConfig::RTMIDI PROPERTIES IMPORTED_LOCATION "${RTMIDI_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${RTMIDI_INCLUDE_DIR}" INTERFACE_COMPILE_DEFINITIONS "__WINDOWS_MM__"
      INTERFACE_LINK_LIBRARIES winmm)
    set(version_file "${RTMIDI_INCLUDE_DIR}/../../share/doc/rtmidi/VERSION")
    if(EXISTS "${version_file}")
      file(STRINGS "${version_file}" VELQUOR_RTMIDI_VERSION LIMIT_COUNT 1)
    endif()
  endif()
else()
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(RTMIDI IMPORTED_TARGET GLOBAL rtmidi)
    set(VELQUOR_RTMIDI_VERSION "${RTMIDI_VERSION}")
  endif()
endif()
if(NOT TARGET PkgConfig::RTMIDI)
  message(STATUS "RtMidi not found: the mixer is built without MIDI")
endif()
