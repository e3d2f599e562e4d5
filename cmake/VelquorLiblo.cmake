# The feature OSC (cmake/VelquorFeatures.cmake): the mixer's OSC surface
# through liblo and Qt Network's UDP socket. On Linux liblo from Debian
# (pkg-config: liblo-dev); for Windows the MinGW build (a DLL) that
# script/windows-liblo caches, found through CMAKE_PREFIX_PATH. Defines the
# target Velquor::liblo, VELQUOR_LIBLO_VERSION for the third-party notices
# (pkg-config's, or the Debian source version that script/windows-liblo
# noted beside its build) and, on Windows, VELQUOR_LIBLO_DLL, the DLL that
# the packages carry.
velquor_feature(OSC "OSC control over UDP")
if(VELQUOR_OSC)
  find_package(Qt6 REQUIRED COMPONENTS Network)
  if(WIN32)
    find_path(LIBLO_INCLUDE_DIR lo/lo.h)
    find_library(LIBLO_LIBRARY NAMES liblo.dll.a lo)
    find_file(VELQUOR_LIBLO_DLL liblo.dll PATH_SUFFIXES bin)
    if(LIBLO_INCLUDE_DIR AND LIBLO_LIBRARY AND VELQUOR_LIBLO_DLL)
      add_library(Velquor::liblo SHARED IMPORTED GLOBAL)
      set_target_properties(Velquor::liblo PROPERTIES IMPORTED_IMPLIB "${LIBLO_LIBRARY}"
        IMPORTED_LOCATION "${VELQUOR_LIBLO_DLL}" INTERFACE_INCLUDE_DIRECTORIES "${LIBLO_INCLUDE_DIR}")
      velquor_noted_version(VELQUOR_LIBLO_VERSION liblo "${LIBLO_INCLUDE_DIR}/..")
    endif()
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LIBLO QUIET IMPORTED_TARGET GLOBAL liblo)
    if(TARGET PkgConfig::LIBLO)
      add_library(Velquor::liblo ALIAS PkgConfig::LIBLO)
      set(VELQUOR_LIBLO_VERSION "${LIBLO_VERSION}")
    endif()
  endif()
  velquor_feature_needs(OSC TARGET Velquor::liblo WHAT liblo PACKAGE liblo-dev
                        WINDOWS "script/windows-liblo builds it for MinGW; give its folder in CMAKE_PREFIX_PATH")
endif()
