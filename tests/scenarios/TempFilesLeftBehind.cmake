# Runs a script with a private temporary folder and checks that the plug-in's temporary
# Targa files were made there during the run and that none is left once the host exits.
#   cmake -DZOLT=<zolt> -DKIT=<kit> -DSCRIPT=<script> -DTMP=<folder> -P TempFilesLeftBehind.cmake
# (run from the folder of the sample archives)
file(REMOVE_RECURSE ${TMP})
file(MAKE_DIRECTORY ${TMP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${TMP} ${ZOLT} --kit ${KIT} ${SCRIPT}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zolt exited with ${rc}")
endif()
# The exported outputs' paths, as the script printed them: both in the private folder.
string(REGEX MATCHALL "Autoexport.Path = [^\n]*zoltpvx[^\n]*\\.tga" paths "${out}")
list(LENGTH paths count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected two temporary paths in ${TMP}, the run printed ${count}")
endif()
foreach(line IN LISTS paths)
  string(FIND "${line}" "${TMP}/zoltpvx" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "a temporary path outside the private folder: ${line}")
  endif()
endforeach()
file(GLOB left ${TMP}/zoltpvx*)
if(left)
  message(FATAL_ERROR "temporary files left behind: ${left}")
endif()
file(REMOVE_RECURSE ${TMP})
