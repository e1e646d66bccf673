# The build-time settings: good values pass, others stop the configure step
# with a message naming the expected form.
function(expect_setting number address should_pass expected_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -Ddial_in_number=${number} -Dcontact_address=${address}
    -P ${SETTINGS} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(should_pass AND NOT status EQUAL 0)
    message(FATAL_ERROR "\"${number}\" / \"${address}\" refused:\n${err}")
  endif()
  if(NOT should_pass)
    if(status EQUAL 0)
      message(FATAL_ERROR "\"${number}\" / \"${address}\" accepted")
    endif()
    string(FIND "${err}" "${expected_text}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "message for \"${number}\" / \"${address}\" lacks \"${expected_text}\":\n${err}")
    endif()
  endif()
endfunction()

expect_setting("(555) 010-4477" "sysop@example.org" TRUE "")
expect_setting("(555) 010-01234" "sysop@example.org" FALSE "such as \"(555) 010-4477\"")
expect_setting("555-010-4477" "sysop@example.org" FALSE "three digits in parentheses")
expect_setting("(555)010-4477" "sysop@example.org" FALSE "dial_in_number")
# A refused value stays in the cache: the message says how to get rid of it.
expect_setting("(555)010-4477" "sysop@example.org" FALSE "-Udial_in_number")
expect_setting("(555) 010-4477" "sysop" FALSE "-Ucontact_address")
expect_setting("(555) 010-4477" "sysop" FALSE "contact_address")
expect_setting("(555) 010-4477" "a\"b@example.org" FALSE "e-mail address")
expect_setting("(555) 010-4477" "a@b" FALSE "dotted domain")
