# Runs zolt on a script with a fresh copy of a configuration file, so that the run may
# write user values back to its copy and a later run starts from the same file.
#   cmake -DZOLT=<zolt> -DKIT=<kit> -DCONFIG=<file.cfg> -DSCRIPT=<script.zolt> -P RunWithConfig.cmake
# (run from the work folder, where the copy is made)
get_filename_component(copy ${CONFIG} NAME)
file(COPY_FILE ${CONFIG} ${copy})
file(CHMOD ${copy} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
include(${CMAKE_CURRENT_LIST_DIR}/RunZolt.cmake)
run_zolt(out COMMAND ${ZOLT} --kit ${KIT} --config ${copy} ${SCRIPT})
