#pragma once
// The scratch folder of the running test program. A test program's own
// sources get it as a string (QUILLA_TEST_TMP, defined per program); the
// helpers shared by many programs are compiled once and ask for it here.
extern "C" const char* quilla_test_tmp_dir();
#ifndef QUILLA_TEST_TMP
#define QUILLA_TEST_TMP quilla_test_tmp_dir()
#endif
