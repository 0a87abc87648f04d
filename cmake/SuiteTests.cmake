# Run by ctest (a TEST_INCLUDE_FILES script): lists a GoogleTest binary's
# suites and adds one test per suite. A suite runs in one process, so the
# suite's tests pay the program's start-up once, not once each; gtest still
# names every failing test on its own line.
#
# Set before inclusion: SUITE_BINARY, SUITE_NAME, SUITE_LABELS and
# SUITE_ENVIRONMENT (NAME=value list, may be empty).
if(NOT EXISTS "${SUITE_BINARY}")
  add_test("${SUITE_NAME}_NOT_BUILT" "${SUITE_NAME}_NOT_BUILT")
  return()
endif()
execute_process(COMMAND "${SUITE_BINARY}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  add_test("${SUITE_NAME}_NOT_LISTED" "${SUITE_NAME}_NOT_LISTED")
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column ("Suite." or "Suite/0.  # TypeParam = ...").
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(test "${SUITE_NAME}:${suite}")
    add_test("${test}" "${SUITE_BINARY}" "--gtest_filter=${suite}.*")
    set_tests_properties("${test}" PROPERTIES LABELS "${SUITE_LABELS}")
    if(SUITE_ENVIRONMENT)
      set_tests_properties("${test}" PROPERTIES ENVIRONMENT "${SUITE_ENVIRONMENT}")
    endif()
  endif()
endforeach()
