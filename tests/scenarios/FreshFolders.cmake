# Empties each folder of FOLDERS (names separated by commas), making it when it is
# missing, so a run never finds files of an earlier one.
string(REPLACE "," ";" folders "${FOLDERS}")
foreach(folder IN LISTS folders)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
endforeach()
