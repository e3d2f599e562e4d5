# The port dialog and its text helper. Included from tests/serial/CMakeLists.txt.
velquor_add_test(strfuncs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/strfuncs_test.cpp
  LIBS velquor_serial)
velquor_add_test(comselect_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/comselect_test.cpp
  LIBS velquor_comselect)
