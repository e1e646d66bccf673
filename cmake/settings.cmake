# The two build-time settings the show prints and draws. They end up inside
# generated C++ source, so they are held to a strict form here.
set(dial_in_number "(555) 010-4477" CACHE STRING
    "The board's dial-in number, in the form (555) 010-4477")
set(contact_address "walruses@example.org" CACHE STRING
    "The makers' contact e-mail address, such as name@example.org")

if(NOT dial_in_number MATCHES "^\\([0-9][0-9][0-9]\\) [0-9][0-9][0-9]-[0-9][0-9][0-9][0-9]$")
  message(FATAL_ERROR
    "dial_in_number is \"${dial_in_number}\": expected three digits in parentheses, "
    "a blank, three digits, a hyphen and four digits, such as \"(555) 010-4477\"")
endif()

if(NOT contact_address MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$")
  message(FATAL_ERROR
    "contact_address is \"${contact_address}\": expected an e-mail address of letters, "
    "digits and . _ % + - around one @, with a dotted domain, such as \"sysop@example.org\"")
endif()
