#pragma once
// What ffmpeg says on its standard error, read the same way wherever it runs.
#include <string>

// The first line of it that has anything on it, without its line end.
std::string first_line(const std::string& text);

// ffmpeg ends with 0 even when the end of its file could not be written (the
// disk filled just then): it only says so. False, with why in `error`, where
// it said so.
bool ffmpeg_finished_its_file(const std::string& said, std::string& error);

// "ffmpeg failed with exit status 3: <its first line>", from how it ended.
std::string ffmpeg_failure(const std::string& how, const std::string& said);
