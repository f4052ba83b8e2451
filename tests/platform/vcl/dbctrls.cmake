# Data-aware controls, the data grid and the control grid, on a scratch copy
# of the test database.
quilla_test(test_vcl_dbctrls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DBCtrlsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DBGridsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DBCGridsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/../db/DbTestBase.cpp
  LIBS quilla_vcl)
