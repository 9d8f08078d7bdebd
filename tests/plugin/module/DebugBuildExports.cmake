# Builds the SDK library, the host and the plug-in without optimisation (CMAKE_BUILD_TYPE
# Debug) into FOLDER, and runs on them the checks of what each binary exports and leaves
# to others. Without inlining, every inline function and template a binary uses becomes a
# function of its own, which an export rule must keep inside the binary too.
# Usage: cmake -DSOURCE=<source folder> -DFOLDER=<build folder> -DGENERATOR=<generator>
#              -DCC=<C compiler> -DCXX=<C++ compiler> -DJOBS=<n> -DCHECKS=<folder of the checks>
#              -P DebugBuildExports.cmake
# The folder is kept between runs, so that a later run builds only what changed.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${FOLDER} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug
          -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
          # No debug information: what a binary exports does not depend on it, and the
          # build costs a third less without it.
          -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the Debug build in ${FOLDER} failed:\n${out}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${FOLDER} -j ${JOBS} --target zoltsdk zolt parvex
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the Debug build in ${FOLDER} failed:\n${out}")
endif()

# binary, the check, its argument
set(checks
  kit/parvex.so      CheckOwnCopies.cmake  -DSYMBOLS=undefined
  host/zolt          CheckOwnCopies.cmake  -DSYMBOLS=undefined
  sdk/libzoltsdk.so  CheckOwnCopies.cmake  -DSYMBOLS=defined
  kit/parvex.so      CheckApiExports.cmake -DEXPORTS=entry
  host/zolt          CheckApiExports.cmake -DEXPORTS=sdk
  sdk/libzoltsdk.so  CheckApiExports.cmake -DEXPORTS=sdk
)
set(failed "")
while(checks)
  list(POP_FRONT checks binary check argument)
  if(NOT EXISTS ${FOLDER}/${binary})
    message(FATAL_ERROR "the Debug build made no ${FOLDER}/${binary}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DBINARY=${FOLDER}/${binary} ${argument} -P ${CHECKS}/${check}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  message("${out}")
  if(NOT status EQUAL 0)
    list(APPEND failed "${binary} (${check} ${argument})")
  endif()
endwhile()
if(failed)
  string(REPLACE ";" "\n  " shown "${failed}")
  message(FATAL_ERROR "in the Debug build, these checks failed:\n  ${shown}")
endif()
