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
# The full texts of the licences that the parts name.
set(VELQUOR_LICENSE_TEXTS ${VELQUOR_NOTICES_DIR}/GPL-3.0.txt ${VELQUOR_NOTICES_DIR}/LGPL-3.0.txt)
# Qt Network goes with OSC's socket.
set(VELQUOR_QT_NETWORK_DLL "")
if(TARGET Velquor::liblo)
  set(VELQUOR_QT_NETWORK_DLL " Qt6Network.dll,")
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
