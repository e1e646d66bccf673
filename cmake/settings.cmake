# The two build-time settings the show prints and draws. They end up inside
# generated C++ source, so they are held to a strict form here.
set(dial_in_number "(555) 010-4477" CACHE STRING
    "The board's dial-in number, in the form (555) 010-4477")
set(contact_address "walruses@example.org" CACHE STRING
    "The makers' contact e-mail address, such as name@example.org")

# A refused value stays in the build's cache, so the message says how to leave it.
function(refuse_setting name problem example)
  message(FATAL_ERROR "${problem}\n"
    "The value is kept in the build's cache, so every later configure stops here until it "
    "changes. Pass it again with a good value, such as -D${name}=\"${example}\", or remove it "
    "from the cache with -U${name} to go back to the default:\n"
    "  cmake -S . -B build -U${name}")
endfunction()

if(NOT dial_in_number MATCHES "^\\([0-9][0-9][0-9]\\) [0-9][0-9][0-9]-[0-9][0-9][0-9][0-9]$")
  refuse_setting(dial_in_number
    "dial_in_number is \"${dial_in_number}\": expected three digits in parentheses, a blank, three digits, a hyphen and four digits, such as \"(555) 010-4477\""
    "(555) 010-4477")
endif()

if(NOT contact_address MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$")
  refuse_setting(contact_address
    "contact_address is \"${contact_address}\": expected an e-mail address of letters, digits and . _ % + - around one @, with a dotted domain, such as \"sysop@example.org\""
    "sysop@example.org")
endif()
