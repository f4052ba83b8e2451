# The grid base classes: the string grid driven by keys and mouse.
quilla_test(test_vcl_grids SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridsTest.cpp LIBS quilla_vcl)
