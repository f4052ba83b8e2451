# Actions, menus and message dialogs.
quilla_test(test_vcl_menus
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ActnListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MenusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogsTest.cpp
  LIBS quilla_vcl)
