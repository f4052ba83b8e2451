# Drag and drop between controls, the clipboard object, the standard edit actions and bitmap cursors.
quilla_test(test_vcl_dragclip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DragDropTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ClipbrdTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StdActnsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CursorsTest.cpp LIBS quilla_vcl)
