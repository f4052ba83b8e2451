# Build helpers shared by every folder.

# quilla_add_subdirectories(<dir>...): adds each folder that has a CMakeLists.txt.
function(quilla_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# quilla_test(<name> SOURCES <file>... [LIBS <target>...])
# One GoogleTest program, run by CTest headless. Tests find their fixtures
# through QUILLA_TEST_DATA and get a private scratch folder through
# QUILLA_TEST_TMP (created fresh at configure time under the build tree).
function(quilla_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  # Shared helper sources (quilla_test_support) come compiled once.
  get_property(support GLOBAL PROPERTY QUILLA_TEST_SUPPORT)
  set(sources "")
  set(shared "")
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    set(hit "")
    foreach(entry IN LISTS support)
      string(FIND "${entry}" "=" at REVERSE)
      string(SUBSTRING "${entry}" 0 ${at} file)
      if(file STREQUAL path)
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${entry}" ${at} -1 hit)
      endif()
    endforeach()
    if(hit)
      list(APPEND shared ${hit})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  if(shared)
    # The shared helpers ask the program for its scratch folder.
    set(dir_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_tmp_dir.cpp)
    file(CONFIGURE OUTPUT ${dir_source} CONTENT
      "extern \"C\" const char* quilla_test_tmp_dir() { return \"${PROJECT_BINARY_DIR}/testtmp/${name}\"; }\n")
    list(APPEND sources ${dir_source})
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${shared} ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUILLA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QUILLA_TEST_TMP="${PROJECT_BINARY_DIR}/testtmp/${name}")
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/testtmp/${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUILLA_DISPLAY=headless;LC_ALL=C.UTF-8"
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/testtmp/${name})
endfunction()

# quilla_under_valgrind(<name> <test> [<gtest filter>]): <test> run again
# under valgrind as <name>, failing on any read of freed or unset memory
# (the sanitizer build has its own checker and gets none).
find_program(QUILLA_VALGRIND valgrind)
function(quilla_under_valgrind name test)
  if(NOT QUILLA_VALGRIND OR QUILLA_SANITIZE)
    return()
  endif()
  set(filter "")
  if(ARGC GREATER 2)
    set(filter "--gtest_filter=${ARGV2}")
  endif()
  add_test(NAME ${name} COMMAND ${QUILLA_VALGRIND} --error-exitcode=99 --quiet $<TARGET_FILE:${test}> ${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUILLA_DISPLAY=headless;LC_ALL=C.UTF-8"
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/testtmp/${test}
    TIMEOUT 1200)
endfunction()

# The tests' own PostgreSQL server (tests/pg-server.sh): one for the whole
# run, on a Unix socket in this folder, run by this account. The ctest
# fixture quilla_pg (tests/CMakeLists.txt) starts it before the first test
# that needs it and stops it after the last. The folder is below /tmp, not
# the build folder: the server's account must reach it, and a checkout may
# lie in a home folder closed to other accounts. It is named after the
# build folder, so that two builds on one machine keep their own servers.
string(MD5 QUILLA_PG_DIR_HASH "${PROJECT_BINARY_DIR}")
string(SUBSTRING "${QUILLA_PG_DIR_HASH}" 0 10 QUILLA_PG_DIR_HASH)
set(QUILLA_PG_DIR /tmp/quilla-pgtest-${QUILLA_PG_DIR_HASH})
set(QUILLA_PG_USER quillapg)

# quilla_on_server(<test>...): the tests run on the server engine
# (TestEngine.h): they get the server in their environment, the label
# postgresql, and the server started before them.
function(quilla_on_server)
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      QUILLA_TEST_ENGINE=postgresql QUILLA_TEST_PGHOST=${QUILLA_PG_DIR} QUILLA_TEST_PGUSER=${QUILLA_PG_USER})
    set_property(TEST ${test} APPEND PROPERTY LABELS postgresql)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED quilla_pg)
  endforeach()
endfunction()

# quilla_server_copy(<name>...): a quilla_test program registered once more,
# as the test <name>_pg, on the server engine (quilla_on_server), with the
# original's other test properties (call it after setting them); the
# original is labelled sqlite. Both share the program's scratch folder, so
# they never run at the same time.
function(quilla_server_copy)
  foreach(name IN LISTS ARGN)
    add_test(NAME ${name}_pg COMMAND ${name})
    foreach(property WORKING_DIRECTORY ENVIRONMENT TIMEOUT LABELS RESOURCE_LOCK FIXTURES_REQUIRED)
      get_test_property(${name} ${property} value)
      if(NOT value STREQUAL "NOTFOUND")
        set_tests_properties(${name}_pg PROPERTIES ${property} "${value}")
      endif()
    endforeach()
    set_property(TEST ${name} ${name}_pg APPEND PROPERTY RESOURCE_LOCK scratch_${name})
    set_property(TEST ${name} APPEND PROPERTY LABELS sqlite)
    quilla_on_server(${name}_pg)
  endforeach()
endfunction()

# quilla_test_support(<name> SOURCE <file> LIBS <target>... [INCLUDES <dir>...])
# A helper source that many test programs list among their sources (a
# fixture base, a database scratch copy), compiled once instead of once per
# program: quilla_test links this object instead of compiling the file
# again. Declare it before the tests that use it. The helper finds the
# program's scratch folder through QUILLA_TEST_TMP, which here calls
# quilla_test_tmp_dir() (TestTmpDir.h), defined by quilla_test per program.
# A kill-round test forks a child for each round. Under the sanitizers each
# child is several times slower and heavier, and four such tests at once
# on a small machine run past their time limits: they take turns there.
function(quilla_kill_rounds_test name)
  if(QUILLA_SANITIZE)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK kill_rounds)
  endif()
endfunction()

# quilla_time_limit(<seconds> <test>...): the tests' time limit in ctest.
# Under the sanitizers every program runs several times slower (test
# programs read the same factor, kCheckedBuildSlowdown in WaitLimit.h, for
# the limits they keep themselves), so there the limit is that many times
# longer: a hang still ends the test, a slow build does not.
if(QUILLA_SANITIZE)
  set(QUILLA_TEST_SLOWDOWN 5)
else()
  set(QUILLA_TEST_SLOWDOWN 1)
endif()
function(quilla_time_limit seconds)
  math(EXPR limit "${seconds} * ${QUILLA_TEST_SLOWDOWN}")
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${limit})
endfunction()

function(quilla_test_support name)
  cmake_parse_arguments(S "" "SOURCE" "LIBS;INCLUDES" ${ARGN})
  get_filename_component(path ${S_SOURCE} ABSOLUTE)
  add_library(${name} OBJECT ${path})
  target_link_libraries(${name} PUBLIC ${S_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PUBLIC ${S_INCLUDES} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QUILLA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/fixtures"
    CORE_STAGE_DIR="${QUILLA_STAGE_DIR}")
  set_property(GLOBAL APPEND PROPERTY QUILLA_TEST_SUPPORT "${path}=${name}")
endfunction()

# quilla_bench(<name> SOURCES <file>... [LIBS <target>...])
# A Google Benchmark program; built with the tree, run on demand.
function(quilla_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# quilla_attach_generated(<target> <source> <suffix>)
# Compiles a generated source that registers something at start-up into
# <target>. An archive would drop a registration nothing refers to, so for
# a static library the object file itself goes to everything that links it.
function(quilla_attach_generated target source suffix)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    target_sources(${target} PRIVATE ${source})
    target_link_libraries(${target} PRIVATE quilla_classes)
  else()
    add_library(${target}_${suffix} OBJECT ${source})
    target_link_libraries(${target}_${suffix} PRIVATE quilla_classes)
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${target}_${suffix}> quilla_classes)
    add_dependencies(${target} ${target}_${suffix})
  endif()
endfunction()

# quilla_lean_debug(<dir>)
# Test and benchmark programs (every target made in <dir> and below, however
# declared) are built without debug information: linked statically, each
# would otherwise carry its own copy of every library's, many times the
# size of its code. The libraries and the program keep theirs in full.
# QUILLA_TEST_DEBUG=ON keeps it in these programs too, to debug one; so
# does the sanitizer build, whose reports name source lines.
option(QUILLA_TEST_DEBUG "Full debug information in test and benchmark programs too" OFF)
function(quilla_lean_debug dir)
  if(QUILLA_TEST_DEBUG OR QUILLA_SANITIZE)
    return()
  endif()
  # Only where the build asks for debug information (the last -g option
  # other than -g0); a build without it stays as it is.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  set(level "")
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-g")
      set(level ${flag})
    endif()
  endforeach()
  if(level STREQUAL "" OR level STREQUAL "-g0")
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "EXECUTABLE|LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    target_compile_options(${target} PRIVATE -g0)
    if(type MATCHES "EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY")
      target_link_options(${target} PRIVATE LINKER:--strip-debug)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quilla_lean_debug(${sub})
  endforeach()
endfunction()
