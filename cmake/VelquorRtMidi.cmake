# The feature MIDI (cmake/VelquorFeatures.cmake): the mixer's MIDI ports
# through RtMidi, and on Linux JACK's own library for the watch on its
# server. On Linux both from Debian (pkg-config: librtmidi-dev,
# libjack-jackd2-dev); for Windows RtMidi is the MinGW build that
# script/windows-rtmidi caches, found through CMAKE_PREFIX_PATH. Defines the
# targets PkgConfig::RTMIDI (and PkgConfig::JACK on Linux), and
# VELQUOR_RTMIDI_VERSION for the third-party notices (pkg-config's, or the
# Debian source version that script/windows-rtmidi noted beside its build).
velquor_feature(MIDI "MIDI control surfaces")
if(VELQUOR_MIDI)
  if(WIN32)
    find_path(RTMIDI_INCLUDE_DIR RtMidi.h PATH_SUFFIXES rtmidi)
    find_library(RTMIDI_LIBRARY NAMES rtmidi)
    if(RTMIDI_INCLUDE_DIR AND RTMIDI_LIBRARY)
      add_library(PkgConfig::RTMIDI STATIC IMPORTED GLOBAL)
      set_target_properties(PkgConfig::RTMIDI PROPERTIES IMPORTED_LOCATION "${RTMIDI_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${RTMIDI_INCLUDE_DIR}" INTERFACE_COMPILE_DEFINITIONS "__WINDOWS_MM__"
        INTERFACE_LINK_LIBRARIES winmm)
      velquor_noted_version(VELQUOR_RTMIDI_VERSION rtmidi "${RTMIDI_INCLUDE_DIR}/../..")
    endif()
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(RTMIDI QUIET IMPORTED_TARGET GLOBAL rtmidi)
    pkg_check_modules(JACK QUIET IMPORTED_TARGET GLOBAL jack)
    set(VELQUOR_RTMIDI_VERSION "${RTMIDI_VERSION}")
  endif()
  velquor_feature_needs(MIDI TARGET PkgConfig::RTMIDI WHAT RtMidi PACKAGE librtmidi-dev
                        WINDOWS "script/windows-rtmidi builds it for MinGW; give its folder in CMAKE_PREFIX_PATH")
  if(NOT WIN32)
    velquor_feature_needs(MIDI TARGET PkgConfig::JACK WHAT "JACK's library" PACKAGE libjack-jackd2-dev)
  endif()
endif()
