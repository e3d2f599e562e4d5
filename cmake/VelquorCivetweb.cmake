# civetweb, the web server of the mixer's page for phones and tablets:
# Debian's libcivetweb-dev on Linux; for Windows the MinGW build that
# script/windows-civetweb caches, found through CMAKE_PREFIX_PATH. Defines
# the target Velquor::civetweb and VELQUOR_CIVETWEB_VERSION (from its header)
# for the third-party notices. VELQUOR_REMOTE (on by default) builds the page;
# without civetweb the configuration stops and says how to go on.
option(VELQUOR_REMOTE "Build the mixer's web page for phones and tablets (needs civetweb)" ON)
if(VELQUOR_REMOTE)
  find_path(CIVETWEB_INCLUDE_DIR civetweb.h)
  find_library(CIVETWEB_LIBRARY NAMES civetweb)
  if(NOT CIVETWEB_INCLUDE_DIR OR NOT CIVETWEB_LIBRARY)
    message(FATAL_ERROR "civetweb was not found, which the mixer's web page needs: install it "
                        "(Debian: apt install libcivetweb-dev; for Windows: script/windows-civetweb), "
                        "or configure with -DVELQUOR_REMOTE=OFF to build the mixer without its web page.")
  endif()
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
  message(STATUS "civetweb ${VELQUOR_CIVETWEB_VERSION}: the mixer serves its web page")
endif()
