# The control framework: controls, forms, the application, timers.
include(${PROJECT_SOURCE_DIR}/cmake/QuillaForms.cmake)
quilla_test(test_vcl_core
  SOURCES ControlsTest.cpp FormsTest.cpp AppTest.cpp ControlsTestUtil.cpp
  LIBS quilla_vcl)
quilla_forms(test_vcl_core
  ${PROJECT_SOURCE_DIR}/tests/fixtures/vcl/TestBaseForm.dfm
  ${PROJECT_SOURCE_DIR}/tests/fixtures/vcl/TestFrame.dfm
  ${PROJECT_SOURCE_DIR}/tests/fixtures/vcl/TestDerivedForm.dfm)
