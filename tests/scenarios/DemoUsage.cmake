# scripts/demo's arguments: help on standard output with 0; wrong arguments stop before
# anything is built, with the usage on standard error and 2.
#   cmake -DDEMO_SCRIPT=<scripts/demo> -P DemoUsage.cmake
set(cases
  "--help|0|^usage: scripts/demo |^$"
  "-h|0|^usage: scripts/demo |^$"
  "one,two|2|^$|^demo: wrong arguments: one two\nusage: scripts/demo "
  "--fast|2|^$|^demo: wrong arguments: --fast\nusage: scripts/demo ")
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 arguments)
  list(GET fields 1 expected)
  list(GET fields 2 out_pattern)
  list(GET fields 3 err_pattern)
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND ${DEMO_SCRIPT} ${arguments}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected OR NOT out MATCHES "${out_pattern}" OR NOT err MATCHES "${err_pattern}")
    message(FATAL_ERROR "scripts/demo [${arguments}]: exit ${rc} (expected ${expected})\nout: ${out}\nerr: ${err}")
  endif()
endforeach()
