# The common dialogs: open/save, print and printer setup, font, colour, input.
quilla_test(test_vcl_commdlg
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommDlgTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CommDlgFindTest.cpp
  LIBS quilla_vcl quilla_print)
# A dialog that wrongly stays open waits for keys that never come: fail, not hang.
quilla_time_limit(600 test_vcl_commdlg)
