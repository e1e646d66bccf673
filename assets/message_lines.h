#pragma once

// The texts of the message band, in lower case; the last one, "end", ends the walk.
inline constexpr int message_line_count = 26;
extern const char* const message_lines[message_line_count];
