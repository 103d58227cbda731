# Registers a test program's tests with CTest one test suite at a time: each
# suite runs in a process of its own (`<program> --gtest_filter=<suite>.*`),
# named after the suite. One process per test case would start the program,
# its sanitizers and its plug-ins some 2,600 times a run, which costs more than
# most of the tests themselves. A test is named <program>.<suite>: two
# programs may each have a suite of one name.
#
# Included by CTest through the folder's TEST_INCLUDE_FILES, so the list is
# read from the program as built; it is kept beside the program and read again
# only when the program is newer.
#   velmora_add_suites(<program> <list file> <working dir> <environment>)

function(velmora_add_suites program listing workdir environment)
  if(NOT EXISTS "${program}")
    add_test("${program}_NOT_BUILT" "${program}_NOT_BUILT")
    return()
  endif()
  if(NOT EXISTS "${listing}" OR "${program}" IS_NEWER_THAN "${listing}")
    execute_process(COMMAND "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${workdir}"
                    OUTPUT_VARIABLE out
                    RESULT_VARIABLE rc
                    TIMEOUT 120)
    if(NOT rc EQUAL 0)
      message(WARNING "${program} --gtest_list_tests failed (${rc})")
      add_test("${program}_LIST_FAILED" "${program}" --gtest_list_tests)
      return()
    endif()
    # A suite line ends in "." (a typed suite adds "  # TypeParam = ..."); its
    # cases follow indented. A suite whose every case is disabled is listed
    # as disabled.
    string(REPLACE ";" "\\;" out "${out}")
    string(REPLACE "\n" ";" lines "${out}")
    set(suites "")
    set(suite "")
    set(enabled FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        if(suite)
          list(APPEND suites "${suite}=${enabled}")
        endif()
        set(suite "${CMAKE_MATCH_1}")
        set(enabled FALSE)
      elseif(line MATCHES "^  ([^ ]+)")
        if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
          set(enabled TRUE)
        endif()
      endif()
    endforeach()
    if(suite)
      list(APPEND suites "${suite}=${enabled}")
    endif()
    string(REPLACE ";" "\n" suites "${suites}")
    file(WRITE "${listing}" "${suites}\n")
  endif()
  get_filename_component(stem "${program}" NAME_WE)
  file(STRINGS "${listing}" suites)
  foreach(entry IN LISTS suites)
    if(NOT entry MATCHES "^(.+)=(TRUE|FALSE)$")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(name "${stem}.${suite}")
    add_test("${name}" "${program}" "--gtest_filter=${suite}.*")
    set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${workdir}" ENVIRONMENT "${environment}")
    if(CMAKE_MATCH_2 STREQUAL "FALSE")
      set_tests_properties("${name}" PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endfunction()
