# Panels and group boxes, tab strip and page control, scroll and track bars,
# dialogs and the side channel.
quilla_test(test_skin_containers
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SUIPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SUIPageControlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SUIScrollBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SUISideChannelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SUIDlgTest.cpp
  LIBS quilla_skin)
# The data-aware controls and the demonstration window, over a scratch copy
# of the test database.
quilla_test(test_skin_dbctrls
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SUIDBCtrlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SUIDemoTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/db/DbTestBase.cpp
  LIBS quilla_skin)
