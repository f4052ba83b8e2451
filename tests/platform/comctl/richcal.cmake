# Rich edit (with its rich text reader and writer), month calendar and
# date-time picker.
quilla_test(test_comctl_rtf SOURCES RtfDocumentTest.cpp LIBS quilla_comctl)
target_include_directories(test_comctl_rtf PRIVATE ${PROJECT_SOURCE_DIR}/platform)
quilla_test(test_comctl_richedit SOURCES RichEditTest.cpp LIBS quilla_comctl)
quilla_test(test_comctl_monthcal SOURCES MonthCalTest.cpp LIBS quilla_comctl)
quilla_test(test_comctl_datetimepick SOURCES DateTimePickTest.cpp LIBS quilla_comctl)
quilla_test(test_comctl_richcal_picture SOURCES RichEditPictureTest.cpp LIBS quilla_comctl)
