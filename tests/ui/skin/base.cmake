# Style table, drawing helpers, skin files and push buttons.
quilla_test(test_skin_public SOURCES SUIPublicTest.cpp LIBS quilla_skin)
quilla_test(test_skin_themes SOURCES SUIThemesTest.cpp LIBS quilla_skin)
quilla_test(test_skin_file SOURCES SUISkinFileTest.cpp LIBS quilla_skin)
quilla_test(test_skin_button SOURCES SUIButtonTest.cpp LIBS quilla_skin)
