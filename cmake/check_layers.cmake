# Checks the include lines of every library against the map of cmake/layers.cmake:
#   cmake -DROOT=<source tree> -P cmake/check_layers.cmake
# Fails, naming each file, line and header, when
#   - a file of a library includes a header of a library above it in the map;
#   - a file of a library includes a header of a folder beside the layers (sample, tests...);
#   - a folder that builds a library (xb_library in its CMakeLists.txt) is not in the map.
# Run by the test suite (tests/layers), so a build that breaks the layers fails its tests.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_layers.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# The library (an entry of XB_LAYERS) or the folder beside the layers that `path` lies in: the
# longest entry it starts with, so that framework/data/dialogs wins over framework/data.
function(xb_place_of path out_place out_index)
  set(best "")
  set(best_index -1)
  set(index 0)
  foreach(entry IN LISTS XB_LAYERS XB_BESIDE_THE_LAYERS)
    string(LENGTH "${entry}" entry_length)
    string(LENGTH "${best}" best_length)
    if((path STREQUAL entry OR path MATCHES "^${entry}/") AND entry_length GREATER best_length)
      set(best "${entry}")
      set(best_index ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_place} "${best}" PARENT_SCOPE)
  set(${out_index} ${best_index} PARENT_SCOPE)
endfunction()

list(LENGTH XB_LAYERS layer_count)
set(faults "")

foreach(layer IN LISTS XB_LAYERS)
  if(NOT IS_DIRECTORY "${ROOT}/${layer}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    xb_place_of("${file}" own own_index)
    if(NOT own STREQUAL layer)
      continue()  # a file of a library nested in this folder: checked as that library's
    endif()
    file(STRINGS "${ROOT}/${file}" lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      xb_place_of("${header}" target target_index)
      if(target STREQUAL "" OR target STREQUAL own)
        continue()
      endif()
      if(target_index GREATER_EQUAL layer_count)
        list(APPEND faults
             "${file}:${line_number} includes ${header}: ${target} stands beside the layers")
      elseif(target_index LESS own_index)
        list(APPEND faults
             "${file}:${line_number} includes ${header}: ${target} is above ${own} in the layers")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every library is placed on the map.
file(GLOB_RECURSE lists RELATIVE "${ROOT}" "${ROOT}/*/CMakeLists.txt")
foreach(list IN LISTS lists)
  get_filename_component(folder "${list}" DIRECTORY)
  if(folder MATCHES "^(build|tests)(/|$)" OR folder MATCHES "^build-")
    continue()
  endif()
  file(READ "${ROOT}/${list}" text)
  if(NOT text MATCHES "xb_library\\(")
    continue()
  endif()
  list(FIND XB_LAYERS "${folder}" at)
  list(FIND XB_BESIDE_THE_LAYERS "${folder}" beside)
  if(at EQUAL -1 AND beside EQUAL -1)
    list(APPEND faults "${list}: the library of ${folder} has no place in cmake/layers.cmake")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that break the layers (dependencies point downwards only):\n  ${text}")
endif()
message(STATUS "Every library includes only its own headers and those of the libraries below it.")
