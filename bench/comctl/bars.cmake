quilla_bench(bench_comctl_bars SOURCES ${CMAKE_CURRENT_LIST_DIR}/BarsBench.cpp LIBS quilla_comctl)
