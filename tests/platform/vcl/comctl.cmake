quilla_test(test_vcl_comctl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ComCtrlsTreeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComCtrlsListTest.cpp
  LIBS quilla_vcl)
