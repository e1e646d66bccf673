#pragma once
// The PC's text screen in the window, for a show started where there is no
// console to print its closing lines in (from Explorer, on Windows).
#include <string>

// Shows `text` (lines ending in "\n") on an 80 x 25 text screen in the
// window until a key, a click, the window is closed, or ten seconds.
void text_screen_show(const std::string& text);
