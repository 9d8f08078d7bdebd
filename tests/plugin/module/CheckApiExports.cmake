# Fails when a binary exports more than its part of the interface between the host and
# its modules.
# Usage: cmake -DBINARY=<file> -DEXPORTS=entry|sdk -P CheckApiExports.cmake
#   entry: the binary (a module) exports the module entry `_IZtModule_Create` and no other name;
#   sdk: every name the binary exports is of the SDK's API: an entity of the namespaces zolt
#        or zt, or of a CZt... or IZt... class of the global namespace. An executable also
#        holds objects of the libraries it uses by copy relocation (std::cout, a sanitizer
#        runtime's flags): those names stay the libraries' and are not its own.
cmake_minimum_required(VERSION 3.25)
if(NOT EXPORTS MATCHES "^(entry|sdk)$")
  message(FATAL_ERROR "EXPORTS must be entry or sdk, not '${EXPORTS}'")
endif()
execute_process(COMMAND nm -D --defined-only ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${BINARY}")
endif()

# The objects the binary holds by copy relocation.
execute_process(COMMAND readelf -rW ${BINARY} OUTPUT_VARIABLE relocations RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BINARY}")
endif()
string(REGEX MATCHALL "_COPY +[0-9a-fA-F]+ +[^ @\n]+" copies "${relocations}")
list(TRANSFORM copies REPLACE "^_COPY +[0-9a-fA-F]+ +" "")

# A mangled name of the API: a function or object (qualified K, R, O, ...), its vtable,
# VTT, typeinfo or typeinfo name, a thunk to it, a local static of it or a guard variable,
# whose outermost name is zolt, zt, or a class named CZt... or IZt....
set(api "^_Z(T[VTIS]|Th[n0-9]+_|Tv[n0-9_]+_|GV)?Z?N?[rVKRO]*(4zolt|2zt|[0-9]+[CI]Zt)")
string(STRIP "${symbols}" symbols)
string(REPLACE "\n" ";" lines "${symbols}")
set(exported "")
set(outside "")
foreach(line ${lines})
  # "<address> <type letter> <name>", where a version may follow the name after "@".
  if(NOT line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^ @]+)(@[^ ]*)?$")
    message(FATAL_ERROR "unexpected line of nm on ${BINARY}: ${line}")
  endif()
  set(name ${CMAKE_MATCH_1})
  list(APPEND exported ${name})
  if(EXPORTS STREQUAL "sdk" AND NOT name MATCHES "${api}" AND NOT name IN_LIST copies)
    list(APPEND outside ${name})
  endif()
endforeach()

if(EXPORTS STREQUAL "entry")
  if(NOT exported STREQUAL "_IZtModule_Create")
    string(REPLACE ";" "\n  " shown "${exported}")
    message(FATAL_ERROR "${BINARY} must export the module entry _IZtModule_Create alone; it exports:\n  ${shown}")
  endif()
  message(STATUS "${BINARY} exports the module entry alone")
  return()
endif()

list(LENGTH exported count)
if(outside)
  list(LENGTH outside outside_count)
  find_program(CXXFILT c++filt)
  if(CXXFILT)
    execute_process(COMMAND ${CXXFILT} ${outside} OUTPUT_VARIABLE shown OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" "\n  " shown "${shown}")
  else()
    string(REPLACE ";" "\n  " shown "${outside}")
  endif()
  message(FATAL_ERROR "${BINARY} exports ${outside_count} names outside the SDK's API:\n  ${shown}")
endif()
message(STATUS "${BINARY}: each of its ${count} exported names is of the SDK's API or an object of another library held by copy relocation")
