# Runs the layer check on a small tree whose faults are known, and fails unless it reports
# exactly those: cmake -DROOT=<source tree> -P check_layers_test.cmake
set(expected
  "ui/kit/label.cpp:4 includes ui/window/window.h: ui/window is above ui/kit in the layers"
  "framework/data/opener.cpp:2 includes framework/data/dialogs/pick.h: framework/data/dialogs is above framework/data in the layers"
  "platform/os/clock.h:2 includes sample/sample_internal.h: sample stands beside the layers")
set(unplaced
  "ui/stray/CMakeLists.txt: the library of ui/stray has no place in cmake/layers.cmake")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT}/tests/data/layers -P ${ROOT}/cmake/check_layers.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(out "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${out}")
endif()
foreach(line IN LISTS expected unplaced)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report\n  ${line}\nIt said:\n${out}")
  endif()
endforeach()
string(REGEX MATCHALL " includes " reported "${out}")
list(LENGTH reported count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "the check reported ${count} includes, not the ${wanted} expected:\n${out}")
endif()
