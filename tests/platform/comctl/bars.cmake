quilla_test(test_comctl_bars
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StatusBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TabControlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpDownTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgressTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrackBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusBarGalleryTest.cpp
  LIBS quilla_comctl)
