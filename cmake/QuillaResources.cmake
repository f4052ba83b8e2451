# quilla_resources(<target> [TYPE <type>] <name> <file> [<name> <file>]...)
# Embeds files of any size into <target> as resources, found at run time by
# name and type (FindResource/TResourceStream): raw data (RT_RCDATA) unless
# TYPE names a type of the program's own, such as "AppFile". The bytes are
# pulled in by the assembler (.incbin), so a payload of many megabytes costs
# no compile time; a file may itself be the output of a build step.

# Run as a script (cmake -P) at build time, this file writes OUT: a C++ file
# that includes each file of FILES under the name in NAMES (both separated by
# '|') and registers it. The files' digests are written into it too, so that
# a compiler cache sees a new payload as a new source.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OUT)
  string(REPLACE "|" ";" files "${FILES}")
  string(REPLACE "|" ";" names "${NAMES}")
  set(code "// Generated from resource files; do not edit.\n#include \"classes/Resources.h\"\n\nnamespace {\n\n")
  set(regs "")
  set(i 0)
  foreach(file IN LISTS files)
    list(GET names ${i} name)
    file(MD5 ${file} digest)
    set(sym "quilla_res_${ID}_${i}")
    string(APPEND code "// ${name}: ${file} (md5 ${digest})\n")
    string(APPEND code "__asm__(\".pushsection .rodata.${sym},\\\"a\\\",@progbits\\n\"\n")
    string(APPEND code "        \".balign 16\\n.globl ${sym}\\n.hidden ${sym}\\n${sym}:\\n\"\n")
    string(APPEND code "        \".incbin \\\"${file}\\\"\\n\"\n")
    string(APPEND code "        \".globl ${sym}_end\\n.hidden ${sym}_end\\n${sym}_end:\\n.byte 0\\n.popsection\\n\");\n")
    string(APPEND code "extern \"C\" __attribute__((visibility(\"hidden\"))) const char ${sym}[];\n")
    string(APPEND code "extern \"C\" __attribute__((visibility(\"hidden\"))) const char ${sym}_end[];\n\n")
    if(DEFINED TYPE AND NOT TYPE STREQUAL "")
      set(type_arg "\"${TYPE}\"")
    else()
      set(type_arg "RT_RCDATA")
    endif()
    string(APPEND regs "  RegisterResource(\"${name}\", ${type_arg}, ${sym}, static_cast<std::size_t>(${sym}_end - ${sym}));\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND code "bool RegisterResources() {\n${regs}  return true;\n}\n\n[[maybe_unused]] const bool registered = RegisterResources();\n\n}  // namespace\n")
  file(WRITE ${OUT}.tmp "${code}")
  file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.tmp)
  return()
endif()

function(quilla_resources target)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  set(names)
  set(files)
  set(args ${ARGN})
  set(type "")
  list(GET args 0 first)
  if(first STREQUAL "TYPE")
    list(POP_FRONT args first type)
  endif()
  list(LENGTH args n)
  math(EXPR odd "${n} % 2")
  if(n EQUAL 0 OR odd)
    message(FATAL_ERROR "quilla_resources(${target}): give pairs of a name and a file")
  endif()
  while(args)
    list(POP_FRONT args name file)
    get_filename_component(abs ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND names ${name})
    list(APPEND files ${abs})
  endwhile()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/quilla_resources/${target}_resources.cpp)
  string(REPLACE ";" "|" files_arg "${files}")
  string(REPLACE ";" "|" names_arg "${names}")
  string(MAKE_C_IDENTIFIER ${target} id)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DFILES=${files_arg}" "-DNAMES=${names_arg}" -DID=${id} "-DTYPE=${type}"
            -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Embedding resource files of ${target}"
    VERBATIM)
  # The object must be rebuilt when a payload changes even though the
  # generated text may stay the same apart from the digest.
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${files}")
  quilla_attach_generated(${target} ${out} resources)
endfunction()
