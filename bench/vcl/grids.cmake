# The string grid repainted, against the same cells drawn with Cairo and Pango directly.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILLA_BENCH_PANGO REQUIRED IMPORTED_TARGET cairo pango pangocairo)
quilla_bench(bench_vcl_grids SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridsBench.cpp LIBS quilla_vcl PkgConfig::QUILLA_BENCH_PANGO)
