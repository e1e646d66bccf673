#include "assets/message_lines.h"

#include "assets/settings.h"

// clang-format off
const char* const message_lines[message_line_count] = {
    "",               "",           "",
    "",               "call",       "the",
    "walruses bbs",   "today!",     dial_in_number,
    "the",            "walruses bbs", "is a sub-board",
    "of the granite", "rockfall bbs.", "plenty of",
    "messages,",      "a growing",  "collection of",
    "bbs intros,",    "and on-line", "games.",
    "running wwiv",   "24 hrs a day.", "",
    "",               "end",
};
// clang-format on
