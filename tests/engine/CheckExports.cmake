# Compares the dynamic symbols a library defines with the global names of a version script.
# Usage: cmake -DLIBRARY=<file> -DEXPECTED=<version script> -P CheckExports.cmake
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[A-Za-z] [A-Za-z_][A-Za-z0-9_]*" entries "${symbols}")
set(exported "")
foreach(entry ${entries})
  string(REGEX REPLACE "^[A-Za-z] " "" name "${entry}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)

file(READ ${EXPECTED} script)
string(REGEX MATCH "global:([^}]*)local:" global_part "${script}")
string(REPLACE ";" " " global_names "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" expected "${global_names}")
list(SORT expected)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exports of ${LIBRARY}:\n  ${exported}\nexpected:\n  ${expected}")
endif()
message(STATUS "${LIBRARY}: ${exported}")
