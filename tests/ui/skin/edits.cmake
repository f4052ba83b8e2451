# Skinned edits, number and spin edits, combo box, check box and radio button.
foreach(name Edit ComboBox CheckBox)
  string(TOLOWER ${name} lower)
  quilla_test(test_skin_${lower} SOURCES SUI${name}Test.cpp LIBS quilla_skin)
endforeach()
