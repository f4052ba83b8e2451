# The web view.
quilla_test(test_vcl_webview
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebBrowserTest.cpp
  LIBS quilla_vcl quilla_web)
