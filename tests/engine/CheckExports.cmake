# Compares the dynamic symbols a library defines with the global names of a version script.
# Usage: cmake -DLIBRARY=<file> -DEXPECTED=<version script> -P CheckExports.cmake
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
# One symbol per line: "<hex address> <type letter> <name>". Lines are matched whole, since an
# address ending in a hex letter would otherwise pass for a type letter.
string(REPLACE "\n" ";" lines "${symbols}")
set(exported "")
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([A-Za-z_][A-Za-z0-9_]*)$")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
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
