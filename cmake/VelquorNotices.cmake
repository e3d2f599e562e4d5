# The third-party notices that every package carries, one file
# (THIRD-PARTY-NOTICES.txt in the build tree's dist/): the parts of
# dist/notices/, configured with this build's versions, joined in the order
# of VELQUOR_NOTICE_PARTS. A library that the packages come to carry adds its
# part to that list.
set(VELQUOR_NOTICES_DIR ${PROJECT_SOURCE_DIR}/dist/notices)
set(VELQUOR_QT_VERSION ${Qt6Core_VERSION})
set(VELQUOR_QT_SOURCE_VERSION "${Qt6Core_VERSION}" CACHE STRING
    "Version of the Qt source package that the bundled Qt libraries were built from")
set(VELQUOR_NOTICE_PARTS
  header.txt.in
  qt.txt.in
  gcc-runtime.txt
  mingw-w64.txt
  rtmidi.txt.in
)
# The version in a URL ("6.4.2+dfsg-10" as "6.4.2%2Bdfsg-10").
string(REPLACE "+" "%2B" VELQUOR_QT_SOURCE_VERSION_URL "${VELQUOR_QT_SOURCE_VERSION}")
# Which source package the bundled Qt was built from, as a file of its own
# beside the licences, in the fields of a Debian source control file.
set(VELQUOR_QT_SOURCE_FILE ${CMAKE_BINARY_DIR}/dist/qt6-base-source.txt)
file(CONFIGURE OUTPUT ${VELQUOR_QT_SOURCE_FILE} CONTENT [=[Source: qt6-base
Version: @VELQUOR_QT_SOURCE_VERSION@
Fetch: apt-get source qt6-base=@VELQUOR_QT_SOURCE_VERSION@
Archive: https://snapshot.debian.org/package/qt6-base/@VELQUOR_QT_SOURCE_VERSION_URL@/
]=] @ONLY)
# The full texts of the licences that the parts name, and that file.
set(VELQUOR_LICENSE_TEXTS ${VELQUOR_NOTICES_DIR}/GPL-3.0.txt ${VELQUOR_NOTICES_DIR}/LGPL-3.0.txt
    ${VELQUOR_QT_SOURCE_FILE})
# liblo goes with OSC, civetweb with the web page.
if(VELQUOR_REMOTE)
  list(APPEND VELQUOR_NOTICE_PARTS civetweb.txt.in)
endif()
if(TARGET Velquor::liblo)
  string(REPLACE "+" "%2B" VELQUOR_LIBLO_VERSION_URL "${VELQUOR_LIBLO_VERSION}")
  list(APPEND VELQUOR_NOTICE_PARTS liblo.txt.in)
  list(APPEND VELQUOR_LICENSE_TEXTS ${VELQUOR_NOTICES_DIR}/LGPL-2.1.txt)
endif()

set(VELQUOR_NOTICES ${CMAKE_BINARY_DIR}/dist/THIRD-PARTY-NOTICES.txt)
set(notices_text "")
foreach(part ${VELQUOR_NOTICE_PARTS})
  configure_file(${VELQUOR_NOTICES_DIR}/${part} ${CMAKE_BINARY_DIR}/dist/notices/${part} @ONLY)
  file(READ ${CMAKE_BINARY_DIR}/dist/notices/${part} part_text)
  if(notices_text)
    string(APPEND notices_text "\n\n")
  endif()
  string(APPEND notices_text "${part_text}")
endforeach()
file(CONFIGURE OUTPUT ${VELQUOR_NOTICES} CONTENT "${notices_text}" @ONLY)
