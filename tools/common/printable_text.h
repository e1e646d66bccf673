#pragma once
// Text from elsewhere (an encoder's words, a file's name) made safe to print
// on a terminal: each control character but the tab is shown as a backslash
// and three octal digits ("\033"), so that none moves the cursor, changes
// colours or splits one message's line.
#include <string>
#include <string_view>

std::string with_controls_quoted(std::string_view text);
