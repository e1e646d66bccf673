// A stand-in for ffmpeg.exe: reads the frames on its descriptor 3 and the
// sound on its descriptor 4 to their ends, both at once as ffmpeg does, and
// writes what it got (the length and CRC-32 of each) to the file its last
// argument names ("file:NAME") or to its descriptor 5 ("pipe:5"). With
// FFMPEG_STAND_IN_FAILS=N in its environment it reads a little, says so on
// standard error and ends with status N instead; with
// FFMPEG_STAND_IN_STALLS=1 it reads two megabytes of frames, reports a full
// disk, then reads no more and ends (with status 1) only once its input is
// closed, as ffmpeg does.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
struct stream_read {
  unsigned long long length = 0;
  unsigned long crc = 0;
};

void read_all(int descriptor, stream_read& read) {
  _setmode(descriptor, _O_BINARY);
  static thread_local char buffer[1 << 16];
  read.crc = crc32(0, nullptr, 0);
  int got;
  while ((got = _read(descriptor, buffer, sizeof buffer)) > 0) {
    read.length += static_cast<unsigned>(got);
    read.crc = crc32(read.crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
  }
}

int stall() {
  static char buffer[1 << 16];
  for (long taken = 0; taken < 2000000;) {
    int got = _read(3, buffer, sizeof buffer);
    if (got <= 0) return 1;
    taken += got;
  }
  std::fprintf(stderr, "av_interleaved_write_frame(): No space left on device\n");
  std::fflush(stderr);
  HANDLE frames = reinterpret_cast<HANDLE>(_get_osfhandle(3));
  while (PeekNamedPipe(frames, nullptr, 0, nullptr, nullptr, nullptr)) Sleep(50);
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("FFMPEG_STAND_IN_STALLS")) return stall();
  if (const char* fails = std::getenv("FFMPEG_STAND_IN_FAILS")) {
    char buffer[4096];
    _read(3, buffer, sizeof buffer);
    std::fprintf(stderr, "the stand-in fails as asked\n");
    return std::atoi(fails);
  }
  stream_read frames, sound;
  std::thread sound_reader(read_all, 4, std::ref(sound));
  read_all(3, frames);
  sound_reader.join();
  char text[128];
  int length = std::snprintf(text, sizeof text, "frames %llu %08lx\nsound %llu %08lx\n",
                             frames.length, frames.crc, sound.length, sound.crc);
  std::string output = argc > 1 ? argv[argc - 1] : "";
  int written = -1;
  if (output == "pipe:5") {
    _setmode(5, _O_BINARY);
    written = _write(5, text, static_cast<unsigned>(length));
  } else if (output.rfind("file:", 0) == 0) {
    std::FILE* file = std::fopen(output.c_str() + 5, "wb");
    if (file) {
      written = static_cast<int>(std::fwrite(text, 1, static_cast<size_t>(length), file));
      written = std::fclose(file) == 0 ? written : -1;
    }
  }
  if (written != length) {
    std::fprintf(stderr, "the stand-in cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
