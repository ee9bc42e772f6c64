# cmake -DSOURCE=<file> -DDESTINATION=<file> -P copy_if_missing.cmake
# Puts a copy of SOURCE at DESTINATION unless a file is already there (a user's own settings stay
# as they are). The copy is made beside the destination and renamed into place, so an interrupted
# build never leaves half a file.
if(NOT DEFINED SOURCE OR NOT DEFINED DESTINATION)
  message(FATAL_ERROR "copy_if_missing: SOURCE and DESTINATION are required")
endif()
if(EXISTS "${DESTINATION}")
  return()
endif()
get_filename_component(folder "${DESTINATION}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
set(partial "${DESTINATION}.partial")
file(COPY_FILE "${SOURCE}" "${partial}")
# NO_REPLACE: a file another build put there meanwhile stays. It may link rather than move, so the
# partial name goes either way.
file(RENAME "${partial}" "${DESTINATION}" NO_REPLACE RESULT ignored)
file(REMOVE "${partial}")
