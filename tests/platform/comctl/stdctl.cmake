# The standard controls: edit, buttons, statics, lists, combo boxes, scroll bars.
quilla_test(test_comctl_std
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StdEditTest.cpp ${CMAKE_CURRENT_LIST_DIR}/StdButtonTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StdStaticTest.cpp ${CMAKE_CURRENT_LIST_DIR}/StdListTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StdGalleryTest.cpp
  LIBS quilla_comctl)
