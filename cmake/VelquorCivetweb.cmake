# The feature REMOTE (cmake/VelquorFeatures.cmake): the mixer's web page for
# phones and tablets, served by civetweb: Debian's libcivetweb-dev on Linux;
# for Windows the MinGW build that script/windows-civetweb caches, found
# through CMAKE_PREFIX_PATH. Defines the target Velquor::civetweb and
# VELQUOR_CIVETWEB_VERSION (from its header) for the third-party notices.
velquor_feature(REMOTE "the web page for phones and tablets")
if(VELQUOR_REMOTE)
  find_path(CIVETWEB_INCLUDE_DIR civetweb.h)
  find_library(CIVETWEB_LIBRARY NAMES civetweb)
  if(CIVETWEB_INCLUDE_DIR AND CIVETWEB_LIBRARY)
    add_library(Velquor::civetweb UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Velquor::civetweb PROPERTIES IMPORTED_LOCATION "${CIVETWEB_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${CIVETWEB_INCLUDE_DIR}")
    if(WIN32)
      set_property(TARGET Velquor::civetweb PROPERTY INTERFACE_LINK_LIBRARIES ws2_32)
    else()
      set_property(TARGET Velquor::civetweb PROPERTY INTERFACE_LINK_LIBRARIES ${CMAKE_DL_LIBS})
    endif()
    file(STRINGS "${CIVETWEB_INCLUDE_DIR}/civetweb.h" version_line REGEX "^#define CIVETWEB_VERSION \"")
    string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" VELQUOR_CIVETWEB_VERSION "${version_line}")
  endif()
  velquor_feature_needs(REMOTE TARGET Velquor::civetweb WHAT civetweb PACKAGE libcivetweb-dev
                        WINDOWS "script/windows-civetweb builds it for MinGW; give its folder in CMAKE_PREFIX_PATH")
endif()
