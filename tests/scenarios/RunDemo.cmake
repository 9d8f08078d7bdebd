# Runs the README's demo script as scripts/demo does, into a fresh folder, and checks
# that every output of the sample material was baked as a Targa file.
#   cmake -DZOLT=<zolt> -DKIT=<kit> -DDEMO=<demo.zolt> -DOUT=<folder> -P RunDemo.cmake
# (run from the folder of the sample archives)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(answer ${OUT}-answer.zolt)
file(WRITE ${answer} "host.answer folder {${OUT}}\n")
include(${CMAKE_CURRENT_LIST_DIR}/RunZolt.cmake)
run_zolt(out COMMAND ${ZOLT} --kit ${KIT} ${answer} ${DEMO})
foreach(output basecolor normal roughness height metallic)
  if(NOT EXISTS ${OUT}/Bricks_${output}.tga)
    message(FATAL_ERROR "no Bricks_${output}.tga in ${OUT}")
  endif()
endforeach()
