# Painting and scrolling the data grid and the control grid.
quilla_bench(bench_vcl_dbgrids SOURCES ${CMAKE_CURRENT_LIST_DIR}/DBGridsBench.cpp LIBS quilla_vcl)
