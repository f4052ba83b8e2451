# What the installer's pages need: the notebook and the folder picker.
quilla_test(test_vcl_notebook
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NotebookTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FileCtrlTest.cpp
  LIBS quilla_vcl)
# A dialog that wrongly stays open waits for keys that never come: fail, not hang.
quilla_time_limit(600 test_vcl_notebook)
