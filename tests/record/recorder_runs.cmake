# The recorder ends the show through its closing: three lines and status 1.
# The first of the two keys is taken by the opening static, the second ends the show.
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${RECORDER} --keys 0,0 --trace ${WORK}/trace.txt
  RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1")
endif()
if(NOT out MATCHES "^Call The Walruses BBS today!  [^\n]+\nIntro by [^\n]+\ncontact info:  [^\n]+\n$")
  message(FATAL_ERROR "unexpected output:\n${out}")
endif()
