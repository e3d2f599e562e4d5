# liblo, for the mixer's OSC surface: Debian's liblo-dev on Linux
# (pkg-config); for Windows the MinGW build (a DLL) that script/windows-liblo
# caches, found through CMAKE_PREFIX_PATH. With VELQUOR_OSC on (the default)
# a missing liblo stops the configuration with what to do; off, the mixer is
# built without OSC. Defines the target Velquor::liblo, VELQUOR_LIBLO_VERSION
# for the third-party notices (pkg-config's, or the Debian source version
# that script/windows-liblo noted beside its build) and, on Windows,
# VELQUOR_LIBLO_DLL, the DLL that the packages carry. Finds Qt Network too.
option(VELQUOR_OSC "OSC control of the mixer (needs liblo)" ON)
if(NOT VELQUOR_OSC)
  message(STATUS "VELQUOR_OSC is off: the mixer is built without OSC")
  return()
endif()
# The surface's socket (and what the Windows packages carry of it).
find_package(Qt6 REQUIRED COMPONENTS Network)
if(WIN32)
  find_path(LIBLO_INCLUDE_DIR lo/lo.h)
  find_library(LIBLO_LIBRARY NAMES liblo.dll.a lo)
  find_file(VELQUOR_LIBLO_DLL liblo.dll PATH_SUFFIXES bin)
  if(LIBLO_INCLUDE_DIR AND LIBLO_LIBRARY AND VELQUOR_LIBLO_DLL)
    add_library(Velquor::liblo SHARED IMPORTED GLOBAL)
    set_target_properties(Velquor::liblo PROPERTIES IMPORTED_IMPLIB "${LIBLO_LIBRARY}"
      IMPORTED_LOCATION "${VELQUOR_LIBLO_DLL}" INTERFACE_INCLUDE_DIRECTORIES "${LIBLO_INCLUDE_DIR}")
    set(version_file "${LIBLO_INCLUDE_DIR}/../share/doc/liblo/VERSION")
    if(EXISTS "${version_file}")
      file(STRINGS "${version_file}" VELQUOR_LIBLO_VERSION LIMIT_COUNT 1)
    endif()
  endif()
else()
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(LIBLO IMPORTED_TARGET GLOBAL liblo)
    if(TARGET PkgConfig::LIBLO)
      add_library(Velquor::liblo ALIAS PkgConfig::LIBLO)
      set(VELQUOR_LIBLO_VERSION "${LIBLO_VERSION}")
    endif()
  endif()
endif()
if(NOT TARGET Velquor::liblo)
  message(FATAL_ERROR "liblo was not found, which the mixer's OSC control needs: install it "
    "(script/setup installs liblo-dev; for Windows script/windows builds it), or configure with -DVELQUOR_OSC=OFF "
    "to build the mixer without OSC")
endif()
