# Tests that need a program the machine may lack (ffmpeg, a browser) are
# skipped, visibly, where it is missing: ctest lists them as "Skipped", with
# the test's one line "skipped: WHY" in its output. A test that finds out for
# itself ends with that line and status INTRO_SKIP_RETURN_CODE, and is marked
# with skippable_tests; one that cannot is added by add_test_needing, which
# runs it through tests/needs.sh. Both look when the test runs, so a program
# installed later needs no new configure.
set(INTRO_SKIP_RETURN_CODE 77)
set(INTRO_NEEDS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/needs.sh)

# skippable_tests(TEST...): these tests end with INTRO_SKIP_RETURN_CODE when
# they cannot run here.
function(skippable_tests)
  set_tests_properties(${ARGN} PROPERTIES SKIP_RETURN_CODE ${INTRO_SKIP_RETURN_CODE})
endfunction()

# add_test_needing(NAME name NEEDS program... COMMAND command [argument...]
#                  [WORKING_DIRECTORY dir]): add_test, run only where each
# program, or one of its |-separated alternatives (chromium|chromium-browser),
# is on PATH.
function(add_test_needing)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;WORKING_DIRECTORY" "NEEDS;COMMAND")
  if(NOT arg_NAME OR NOT arg_NEEDS OR NOT arg_COMMAND)
    message(FATAL_ERROR "add_test_needing wants NAME, NEEDS and COMMAND")
  endif()
  set(directory)
  if(arg_WORKING_DIRECTORY)
    set(directory WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${arg_NAME} COMMAND bash ${INTRO_NEEDS_SCRIPT} ${arg_NEEDS} -- ${arg_COMMAND} ${directory})
  skippable_tests(${arg_NAME})
endfunction()
