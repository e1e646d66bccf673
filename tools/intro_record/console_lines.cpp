#include "tools/intro_record/console_lines.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/headless/headless.h"
#include "tools/common/given_descriptors.h"
#include "tools/common/output_target.h"
#include "tools/common/run_outputs.h"

namespace {
std::string cannot_write(int reason) {
  return std::string("cannot write the closing lines to ") + console_stream_name() + ": " +
         std::strerror(reason);
}

// Standard output is descriptor 1 still, or a copy of standard error there.
void write_text(const char* text) {
  size_t size = std::strlen(text), done = 0;
  while (done < size) {
    ssize_t written = write(STDOUT_FILENO, text + done, size - done);
    int reason = errno;
    output_interruption_point();
    if (written < 0 && reason == EINTR) continue;
    if (written <= 0) run_fail(cannot_write(written < 0 ? reason : EIO));
    done += static_cast<size_t>(written);
  }
}
}  // namespace

bool console_lines_writable(std::string& problem) {
  if (console_stream_writable()) return true;
  problem = cannot_write(EBADF);
  return false;
}

void write_console_lines() { headless_on_console(write_text); }

bool console_lines_closed(std::string& problem) {
  if (close(STDOUT_FILENO) == 0 || errno == EINTR) return true;
  problem = cannot_write(errno);
  return false;
}
