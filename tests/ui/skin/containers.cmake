# Panels and group boxes, tab strip and page control.
quilla_test(test_skin_containers
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SUIPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SUIPageControlTest.cpp
  LIBS quilla_skin)
