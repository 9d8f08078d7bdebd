# Host image core: images and pixel conversions, the "$Targa" saver, colour
# mappings and image filters. Built as a static library the host links in.
set(ZOLTSDK_IMAGE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/image/ColorMapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/image/FilesBeingWritten.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/image/Image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/image/ImageFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/image/ImageSaver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/image/PixelType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/image/ReplaceFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/image/TargaFile.cpp
)

if(NOT TARGET zoltsdk_image)
  add_library(zoltsdk_image STATIC ${ZOLTSDK_IMAGE_SOURCES})
  set_target_properties(zoltsdk_image PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_features(zoltsdk_image PUBLIC cxx_std_17)
  target_link_libraries(zoltsdk_image PUBLIC filewrite)
  target_include_directories(zoltsdk_image PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}/src
    ${CMAKE_CURRENT_LIST_DIR}/src/image)
endif()
