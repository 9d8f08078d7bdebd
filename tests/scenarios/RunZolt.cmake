# run_zolt(OUT_VAR [DIRECTORY dir] COMMAND zolt args...): runs zolt (in dir, else the
# current folder), prints what it printed, fails the test unless it exits with 0, and
# leaves its standard output in OUT_VAR.
function(run_zolt out_var)
  cmake_parse_arguments(RUN "" "DIRECTORY" "COMMAND" ${ARGN})
  if(NOT RUN_DIRECTORY)
    set(RUN_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  execute_process(
    COMMAND ${RUN_COMMAND}
    WORKING_DIRECTORY ${RUN_DIRECTORY}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zolt exited with ${rc}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()
