# cmake -DSCRIPT=<copy_if_missing.cmake> -DWORK=<empty folder> -P settings_kept_test.cmake
# The settings the build puts beside the programs: a file already there is kept byte for byte,
# a missing one is copied whole, and no partial copy is left behind.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bin")
file(WRITE "${WORK}/shipped.ini" "[Usuarios]\nClave=shipped\n")
file(WRITE "${WORK}/bin/Ledgora.ini" "[Usuarios]\nClave=the user's own\n")

function(run_copy)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${WORK}/shipped.ini
                          -DDESTINATION=${WORK}/bin/Ledgora.ini -P ${SCRIPT}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the copy failed: ${failed}")
  endif()
endfunction()

function(expect_content expected why)
  file(READ "${WORK}/bin/Ledgora.ini" content)
  if(NOT "${content}" STREQUAL "${expected}")
    message(FATAL_ERROR "${why}: found [${content}]")
  endif()
  if(EXISTS "${WORK}/bin/Ledgora.ini.partial")
    message(FATAL_ERROR "${why}: a partial copy was left")
  endif()
endfunction()

run_copy()
expect_content("[Usuarios]\nClave=the user's own\n" "a user's settings are kept")
file(REMOVE "${WORK}/bin/Ledgora.ini")
run_copy()
expect_content("[Usuarios]\nClave=shipped\n" "missing settings are shipped")
file(REMOVE_RECURSE "${WORK}")
