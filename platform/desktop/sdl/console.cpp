#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/desktop/sdl/desktop_internal.h"
#include "platform/heap.h"
#include "platform/posix/posix_signals.h"

void keep_standard_streams_open() {
  // A closed output must stay closed to us: without this, the next file the
  // libraries open (the display connection) would take its number, and the
  // closing lines would be written into it. A broken pipe is ignored too.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null_device = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_device >= 0 && null_device != fd) {
      dup2(null_device, fd);
      close(null_device);
    }
  }
  set_signal_handler(SIGPIPE, SIG_IGN, 0);
}

void leave_graphics_mode() { window_close(); }

void tell_why_the_show_cannot_run(const std::string& line) { std::fputs(line.c_str(), stderr); }

void console_write(const char* text) { std::fputs(text, stdout); }

void process_exit(int status) {
  begin_ending(status);
  std::fflush(stdout);
  // A sound device that does not let go would hold the process for ever;
  // what the show had to say is out, so it ends without the libraries' own
  // clean-up, which would wait for the same device.
  if (!close_sound_device()) _exit(status);
  SDL_Quit();
  std::exit(status);
}

void* heap_allocate(std::size_t size) { return std::malloc(size); }
