quilla_bench(bench_stdctl SOURCES ${CMAKE_CURRENT_LIST_DIR}/StdCtlBench.cpp LIBS quilla_comctl)
