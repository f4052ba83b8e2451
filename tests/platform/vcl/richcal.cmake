# The rich edit and date control wrappers.
quilla_test(test_vcl_richcal
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ComCtrlsRichTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComCtrlsDateTest.cpp
  LIBS quilla_vcl)
