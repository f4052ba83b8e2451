# Drag and drop between controls, and the clipboard object.
quilla_test(test_vcl_dragclip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DragDropTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ClipbrdTest.cpp LIBS quilla_vcl)
