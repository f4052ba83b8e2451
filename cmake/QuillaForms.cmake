# quilla_forms(<target> <form file>...)
# Compiles text form files (.dfm) into <target>. Each form is registered at
# start-up under its unit name (the file name without extension) and under
# the class its first line declares (`object frmMain: TfrmMain`), so that
# InitInheritedComponent and ReadComponentRes find it. For a static library
# the forms travel with the library to whatever links it.

# Run as a script (cmake -P) at build time, this file writes OUT: a C++ file
# that registers each form file of FORMS (separated by '|') with the reader.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OUT)
  string(REPLACE "|" ";" forms "${FORMS}")
  set(code "// Generated from form files; do not edit.\n#include \"classes/Streaming.h\"\n\nnamespace {\n")
  set(regs "")
  set(i 0)
  foreach(form IN LISTS forms)
    file(READ ${form} text)
    get_filename_component(unit ${form} NAME_WE)
    string(REGEX MATCH "^[ \t\r\n]*(object|inherited|inline)[ \t]+[A-Za-z_0-9]+[ \t]*:[ \t]*([A-Za-z_0-9]+)" head "${text}")
    set(cls "${CMAKE_MATCH_2}")
    string(APPEND code "const char form${i}[] = R\"quilla_form(${text})quilla_form\";\n")
    string(APPEND regs "  RegisterFormResource(\"${unit}\", form${i}, sizeof(form${i}) - 1);\n")
    if(cls AND NOT cls STREQUAL unit)
      string(APPEND regs "  RegisterFormResource(\"${cls}\", form${i}, sizeof(form${i}) - 1);\n")
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND code "\nbool RegisterForms() {\n${regs}  return true;\n}\n\n[[maybe_unused]] const bool registered = RegisterForms();\n\n}  // namespace\n")
  file(WRITE ${OUT}.tmp "${code}")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.tmp)
  return()
endif()

function(quilla_forms target)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  set(forms)
  foreach(form IN LISTS ARGN)
    get_filename_component(abs ${form} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND forms ${abs})
  endforeach()
  if(NOT forms)
    return()
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/quilla_forms/${target}_forms.cpp)
  string(REPLACE ";" "|" forms_arg "${forms}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DFORMS=${forms_arg}" -P ${script}
    DEPENDS ${forms} ${script}
    COMMENT "Embedding form files of ${target}"
    VERBATIM)
  quilla_attach_generated(${target} ${out} forms)
endfunction()
