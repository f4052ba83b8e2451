quilla_test(test_vcl_bars
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ComCtrlsTabsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComCtrlsBarsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GaugesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpinTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComCtrlsBarsGalleryTest.cpp
  LIBS quilla_vcl)
