// ffmpeg on Windows. Its frames and sound cannot reach it on descriptors 3
// and 4 there, so the recorder's videos are not made on Windows yet: asking
// for one is refused before anything runs.
#include "tools/intro_record/ffmpeg_process.h"

bool ffmpeg_start(const std::vector<std::string>&, ffmpeg_process&, std::string& error, int) {
  error = "this Windows build makes no videos; record one with intro-record on Linux";
  return false;
}

bool ffmpeg_send(ffmpeg_process&, int, const void*, size_t) { return false; }

bool ffmpeg_finish(ffmpeg_process&, std::string& error, int) {
  error = "no ffmpeg was started";
  return false;
}

void ffmpeg_kill(ffmpeg_process&) {}

bool ffmpeg_can_seek_in(const std::string&) { return true; }
