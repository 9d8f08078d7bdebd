# Runs the headless host on a script that must fail, and checks that it fails as it
# should: exit code 1, exactly one failed line, and that line the expected one.
#   cmake -DZOLT=<zolt> -DSCRIPT=<script> -DLINE=<n> -P ExpectFailure.cmake
execute_process(
  COMMAND ${ZOLT} --kit ${CMAKE_CURRENT_LIST_DIR} ${SCRIPT}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "zolt exited with ${rc}, expected 1")
endif()
get_filename_component(name ${SCRIPT} NAME)
if(NOT out MATCHES "\nFAIL [^\n]*${name}:${LINE}: ")
  message(FATAL_ERROR "no failure reported at ${name}:${LINE}")
endif()
if(NOT out MATCHES "\ndone [0-9]+ lines, 1 failed\n")
  message(FATAL_ERROR "not exactly one failed line")
endif()
