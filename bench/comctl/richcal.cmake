quilla_bench(bench_comctl_richcal SOURCES ${CMAKE_CURRENT_LIST_DIR}/RichEditBench.cpp LIBS quilla_comctl)
target_include_directories(bench_comctl_richcal PRIVATE ${PROJECT_SOURCE_DIR}/platform)
