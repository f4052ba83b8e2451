# The skinned frame, its title bar and the skinned menus.
quilla_test(test_skin_frame
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SUIFormTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SUITitleBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SUIMenuTest.cpp
  LIBS quilla_skin)
