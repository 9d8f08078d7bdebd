# Runs the example lines of the plug-in's command reference (its ```zolt blocks, in order)
# as one script, in a fresh folder holding the sample archives, and checks that every line
# ran as expected and that the reference names every parvex.* command the module serves:
# the reference cannot drift from what the commands do.
#   cmake -DZOLT=<zolt> -DKIT=<kit> -DREFERENCE=<commands.md> -DSAMPLES=<folder> -DWORK=<folder>
#         -P RunReference.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SAMPLES}/bricks.pvxar ${SAMPLES}/showcase.pvxar DESTINATION ${WORK})

file(READ ${REFERENCE} reference)
string(REGEX MATCHALL "\n```zolt\n[^`]*\n```" blocks "${reference}")
set(script "")
foreach(block IN LISTS blocks)
  string(REGEX REPLACE "^\n```zolt\n(.*)\n```$" "\\1\n" lines "${block}")
  string(APPEND script "${lines}")
endforeach()
string(REGEX MATCHALL "[^\n]+" example_lines "${script}")
list(LENGTH example_lines count)
if(count LESS 10)
  message(FATAL_ERROR "only ${count} example lines found in ${REFERENCE}")
endif()
file(WRITE ${WORK}/reference.zolt "${script}")

include(${CMAKE_CURRENT_LIST_DIR}/RunZolt.cmake)
run_zolt(out DIRECTORY ${WORK} COMMAND ${ZOLT} --kit ${KIT} reference.zolt)
if(NOT out MATCHES "\ndone ${count} lines, 0 failed\n")
  message(FATAL_ERROR "not every one of the ${count} example lines ran")
endif()

string(REGEX MATCH "\nmodule [^\n]* servers:[^\n]*" module "${out}")
string(REGEX REPLACE "^.* servers:" "" servers "${module}")
string(REGEX MATCHALL " parvex\\.[A-Za-z]+" commands "${servers}")
list(TRANSFORM commands STRIP)
if(NOT commands)
  message(FATAL_ERROR "the module served no parvex.* command")
endif()
foreach(command IN LISTS commands)
  string(FIND "${reference}" "`${command}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the reference does not name ${command}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
