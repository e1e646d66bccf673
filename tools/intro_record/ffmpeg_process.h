#pragma once
// The ffmpeg program, started from an argument vector (never through a shell),
// fed raw frames on its descriptor 3 and raw sound on its descriptor 4.
#include <sys/types.h>

#include <string>
#include <vector>

struct ffmpeg_process {
  pid_t pid = -1;
  int frames = -1;  // our ends of the two pipes
  int sound = -1;
};

inline constexpr int ffmpeg_frames_descriptor = 3;  // read as pipe:3
inline constexpr int ffmpeg_sound_descriptor = 4;   // read as pipe:4

// Starts "ffmpeg" from PATH with these arguments (without the program name).
// On failure says why in error; a missing program is named with its package.
bool ffmpeg_start(const std::vector<std::string>& arguments, ffmpeg_process& process,
                  std::string& error);

// Writes all of data to one of the pipes; false once ffmpeg has gone away.
bool ffmpeg_send(int descriptor, const void* data, size_t size);

// Closes both pipes, so ffmpeg sees the end of its input, and waits for it.
// True if it ended with status 0; else error says how it ended.
bool ffmpeg_finish(ffmpeg_process& process, std::string& error);

// Ends it at once, without letting it finish its file, and reaps it.
void ffmpeg_kill(ffmpeg_process& process);
