#pragma once
// The ffmpeg program, started from an argument vector (never through a shell),
// fed raw frames on its descriptor 3 and raw sound on its descriptor 4; what
// it says on its standard error is kept, to tell why it failed. On Windows
// (ffmpeg_process_windows.cpp) the descriptors are the C library's, handed
// to ffmpeg.exe as Windows' C libraries hand them to a program they start.
#include <sys/types.h>

#include <string>
#include <vector>

struct ffmpeg_process {
  pid_t pid = -1;
  void* handle = nullptr;  // the process itself, where the system names it so (Windows)
  int frames = -1;         // our ends of the two pipes
  int sound = -1;
  int errors = -1;   // the reading end of its standard error
  std::string said;  // what it wrote there (the start of it)
};

inline constexpr int ffmpeg_frames_descriptor = 3;  // read as pipe:3
inline constexpr int ffmpeg_sound_descriptor = 4;   // read as pipe:4
inline constexpr int ffmpeg_output_descriptor = 5;  // written as pipe:5, where given

// Starts "ffmpeg" from PATH with these arguments (without the program name),
// and `output`, where it is given, as its descriptor 5. On failure says why in
// error; a missing program is named with its package.
bool ffmpeg_start(const std::vector<std::string>& arguments, ffmpeg_process& process,
                  std::string& error, int output = -1);

// Writes all of data to one of the pipes, acting on a stop signal after every
// return of a write and while it waits. False once ffmpeg has gone away, or
// has reported an error and stopped taking input (as on a full disk).
bool ffmpeg_send(ffmpeg_process& process, int descriptor, const void* data, size_t size);

// Closes both pipes, so ffmpeg sees the end of its input, and waits for it.
// True if it ended with status 0; else error says how it ended and what it
// said first. With `patience`, it is given only that many seconds before it
// is killed (after a failure, when what it would still write is lost anyway).
bool ffmpeg_finish(ffmpeg_process& process, std::string& error, int patience = 0);

// Whether ffmpeg can go back in what it writes to `path`: an existing FIFO
// or socket (a named pipe on Windows) it cannot; a new name or a file it can.
bool ffmpeg_can_seek_in(const std::string& path);

// Ends it at once, without letting it finish its file, and reaps it.
void ffmpeg_kill(ffmpeg_process& process);
