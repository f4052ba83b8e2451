# Wrappers of the standard controls and the panels, buttons and masked edits built on them.
quilla_test(test_vcl_stdctrls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StdCtrlsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ExtCtrlsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ButtonsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MaskTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StdCtrlsGalleryTest.cpp ${CMAKE_CURRENT_LIST_DIR}/StdCtrlsStreamTest.cpp
  LIBS quilla_vcl)
