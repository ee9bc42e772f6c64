# Shared build rules: warnings, sanitizers, and one library per folder.

add_library(xb_options INTERFACE)
target_compile_options(xb_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wimplicit-fallthrough
  -Wno-unused-parameter
  # GCC 12 at -O3 reports the standard library's own string copies (-Wrestrict) and aggregates
  # built from an initializer list (-Wmaybe-uninitialized) wrongly; later versions do not.
  "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>:-Wno-restrict;-Wno-maybe-uninitialized>")
target_include_directories(xb_options INTERFACE ${PROJECT_SOURCE_DIR})

if(XB_SANITIZE)
  target_compile_options(xb_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(xb_options INTERFACE -fsanitize=address,undefined)
endif()
if(XB_FUZZ)
  target_compile_options(xb_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(xb_options INTERFACE -fsanitize=address,undefined)
endif()

# xb_library(NAME [DEPS dep...] [PUBLIC_DEPS dep...])
# Builds every .cpp of the calling folder (not its *_main.cpp files) into one static library.
function(xb_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if(NOT sources)
    return()  # a folder whose code has not been written yet
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC xb_options ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  # A library's files are compiled eight at a time as one translation unit: most of a file's cost is
  # the standard library's headers and templates, paid once per group instead of once per file. A
  # file's own helpers (anonymous namespace, static) therefore carry names no other file of the
  # library uses, or live in a namespace named for the file; shared helpers live in one place.
  if(XB_UNITY_LIBRARIES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# xb_command(NAME SOURCE DEPS...): a command-line program put in the build folder's bin/.
function(xb_command name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE xb_options ${ARGN})
endfunction()

# Test programs are not timed: their own files are compiled without optimisation and, but in the
# sanitized tree (whose reports need line numbers), without debug information, which takes more than
# half off their compile time. The libraries they test keep the tree's flags. Every test program
# is compiled with -pthread (GoogleTest needs it, and the window system's libraries bring it to
# some), so that they all agree with the precompiled headers.
set(XB_TEST_COMPILE_OPTIONS -O0 -pthread)
if(NOT XB_SANITIZE AND NOT XB_FUZZ)
  list(APPEND XB_TEST_COMPILE_OPTIONS -g0)
endif()

# GoogleTest's headers, and the standard library's that most tests use, are precompiled once (with
# the shared main, tests/CMakeLists.txt) and reused by every test program. Not under a compiler
# cache: the compiler writes a different precompiled header in every tree, so nothing compiled with
# one could be found in the cache by another tree, and a hit is worth more than the header.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(xb_precompile_default OFF)
else()
  set(xb_precompile_default ON)
endif()
option(XB_PRECOMPILED_TEST_HEADERS "Precompile the test programs' GoogleTest headers"
       ${xb_precompile_default})

# xb_tests_on_x11(NAME FILE...): the test program NAME also talks to its own Xvfb through a second
# connection with XTEST; the FILEs include Xlib, whose macros (Status, Bool, None...) must not reach
# the files grouped after them, so each is compiled on its own.
function(xb_tests_on_x11 name)
  if(NOT TARGET ${name})
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  string(TOUPPER "${name}_X11" prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET x11 xtst)
  target_link_libraries(${name} PRIVATE PkgConfig::${prefix})
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# xb_tests(NAME DEPS...): every *_test.cpp of the calling folder in one GoogleTest program.
function(xb_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  # A folder whose tests use the runtime lists its modules in test_modules.cpp; its program then
  # runs on the shared main, which sets them up and resets the runtime's context before each test.
  # The shared main and the input on /dev/null are compiled once (tests/CMakeLists.txt).
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/test_modules.cpp)
    set(entry ${CMAKE_CURRENT_SOURCE_DIR}/test_modules.cpp)
    add_executable(${name} ${sources} ${entry})
    target_link_libraries(${name} PRIVATE xb_options GTest::gtest xb_test_main xb_test_input
                                          ${ARGN})
    set_source_files_properties(${entry} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  else()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE xb_options GTest::gtest GTest::gtest_main xb_test_input
                                          ${ARGN})
  endif()
  target_compile_options(${name} PRIVATE ${XB_TEST_COMPILE_OPTIONS})
  if(XB_PRECOMPILED_TEST_HEADERS)
    target_precompile_headers(${name} REUSE_FROM xb_test_main)
  endif()
  # The test files of a folder are compiled a few at a time as one translation unit: their cost is
  # mostly GoogleTest's and the standard library's templates, instantiated once per group instead
  # of once per file (a third of the compile time). A test file's own helpers therefore live in
  # its own named namespace or carry names no other test file of the folder uses.
  if(XB_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "XB_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
               ENVIRONMENT_MODIFICATION "XB_BIN=set:${CMAKE_BINARY_DIR}/bin")
endfunction()
