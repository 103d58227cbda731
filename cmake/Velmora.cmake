# Shared helpers for the project's targets.

find_package(Threads REQUIRED)

# velmora_sources(<var> <dir>...): every .cpp in the given folders and their
# sub-folders, less the tests/ folders, which build test programs of their own.
function(velmora_sources out)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "(^|/)tests/")
    list(TRANSFORM srcs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(APPEND found ${srcs})
  endforeach()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# velmora_plugin(<target> DIRS <dir>... LIBS <lib>...): a loadable module named
# <target>.xp, built into the plug-in folder of the build tree. Its code is an
# object library, <target>_code, so that the plug-in's tests can link it
# directly instead of loading the module.
function(velmora_plugin target)
  cmake_parse_arguments(P "" "" "DIRS;LIBS" ${ARGN})
  velmora_sources(srcs ${P_DIRS})
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target}_code OBJECT ${srcs})
  # A plug-in exports its entry point alone, which it marks
  # __attribute__((visibility("default"))); the rest stays inside the module.
  set_target_properties(${target}_code PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target}_code PUBLIC ${P_LIBS})
  add_library(${target} MODULE $<TARGET_OBJECTS:${target}_code>)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".xp"
    LIBRARY_OUTPUT_DIRECTORY ${VELMORA_PLUGIN_DIR})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
endfunction()

# The headers every test program parses in each of its batches, GoogleTest
# foremost, are compiled once for all of them: a program of one file, built
# as the tests are (an executable, so that its code model is theirs), makes
# them, and every test program takes them from it. The tests' own definitions
# (VELMORA_TEST_DATA and the like) are used by none of these headers.
function(velmora_test_pch)
  if(TARGET velmora_test_pch)
    return()
  endif()
  add_executable(velmora_test_pch ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(velmora_test_pch PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  target_precompile_headers(velmora_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <chrono> <cmath> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <random> <set> <sstream> <string> <thread> <vector>)
  velmora_test_options(velmora_test_pch)
endfunction()

# The test programs' own code is compiled unoptimised in every build: they
# run the libraries and plug-ins as they ship, and their own code, most of
# the build's compile, takes a third less time to build so. The header set is
# built with the same options as the programs.
function(velmora_test_options target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# velmora_tests(<name> <dir> LIBS ...): one test program for all tests/*.cpp
# of a folder, each of its test suites registered with CTest.
function(velmora_tests name dir)
  if(NOT VELMORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  list(SORT srcs)
  add_executable(${name} ${srcs})
  velmora_test_pch()
  # (CMake adds -Winvalid-pch: a header set that no longer fits a program's
  # flags fails its build rather than being parsed again.)
  target_precompile_headers(${name} REUSE_FROM velmora_test_pch)
  velmora_test_options(${name})
  # XCB: the Xvfb helper reads its screenshots over a connection of its own.
  find_package(X11 REQUIRED)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads X11::xcb)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/testsupport)
  target_compile_definitions(${name} PRIVATE
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VELMORA_PLUGIN_DIR="${VELMORA_PLUGIN_DIR}"
    VELMORA_TEST_DATA="${dir}/tests/data")
  # Each test suite is one CTest test (cmake/TestSuites.cmake).
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"include(\"${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake\")
velmora_add_suites(\"$<TARGET_FILE:${name}>\" \"$<TARGET_FILE:${name}>.suites\" \"${PROJECT_BINARY_DIR}\"
                   \"VELMORA_PLUGIN_DIR=${VELMORA_PLUGIN_DIR}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
