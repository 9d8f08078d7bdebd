# Fails when a binary shares the project's own libraries (xmlguard, filewrite and the
# framework, namespace Parvora) with another one instead of carrying its own copies.
# Usage: cmake -DBINARY=<file> -DSYMBOLS=undefined|defined -P CheckOwnCopies.cmake
#   undefined: the binary leaves none of their symbols to be found in another at run time;
#   defined: the binary exports none of them (a library linking them keeps them to itself).
if(SYMBOLS STREQUAL "undefined")
  set(only --undefined-only)
elseif(SYMBOLS STREQUAL "defined")
  set(only --defined-only)
else()
  message(FATAL_ERROR "SYMBOLS must be undefined or defined, not '${SYMBOLS}'")
endif()
execute_process(COMMAND nm -D ${only} ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${BINARY}")
endif()

# A symbol of a library is a mangled name whose entity lies in its namespace: a function
# or object (_ZN, const or reference qualified _ZNK...), its vtable, typeinfo or typeinfo
# name (_ZTV, _ZTI, _ZTS), a thunk (_ZTh, _ZTv), a guard variable (_ZGV) or a local
# static (_ZZ). The sanitizers' runtime names and the standard library's templates over
# the project's types are not.
set(own "^_Z(T[VTIS]|Th[n0-9]+_|Tv[n0-9_]+_|GV)?Z?N[rVKRO]*(8xmlguard|9filewrite|7Parvora)")
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
set(count 0)
foreach(line ${lines})
  # "<address> <type letter> <name>", or "U <name>" after blanks; a version may follow "@".
  if(line MATCHES "([^ @]+)(@[^ ]*)?$")
    set(name ${CMAKE_MATCH_1})
    math(EXPR count "${count} + 1")
    if(name MATCHES "${own}")
      list(APPEND found ${name})
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "nm listed no ${SYMBOLS} symbol of ${BINARY}")
endif()
if(found)
  find_program(CXXFILT c++filt)
  if(CXXFILT)
    execute_process(COMMAND ${CXXFILT} ${found} OUTPUT_VARIABLE shown OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" "\n  " shown "${shown}")
  else()
    string(REPLACE ";" "\n  " shown "${found}")
  endif()
  message(FATAL_ERROR "${BINARY} has ${SYMBOLS} symbols of the project's own libraries "
                      "(each binary links its own copies):\n  ${shown}")
endif()
message(STATUS "${BINARY}: none of its ${count} ${SYMBOLS} dynamic symbols belongs to xmlguard, filewrite or Parvora")
