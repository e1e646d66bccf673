#include "tools/common/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ssize_t output_file::write_out(void* file, const char* bytes, size_t size) {
  auto& self = *static_cast<output_file*>(file);
  if (self.discarding_) return static_cast<ssize_t>(size);
  size_t done = 0;
  while (done < size) {
    ssize_t written = write(self.target_.descriptor, bytes + done, size - done);
    int reason = errno;
    output_interruption_point();
    if (written < 0 && reason == EINTR) continue;
    if (written <= 0) {
      if (self.write_error_ == 0) self.write_error_ = written < 0 ? reason : EIO;
      output_write_failed(self.write_failure());
      return -1;
    }
    done += static_cast<size_t>(written);
  }
  return static_cast<ssize_t>(done);
}

int output_file::seek(void* file, off64_t* position, int whence) {
  auto& self = *static_cast<output_file*>(file);
  off64_t at = lseek64(self.target_.descriptor, *position, whence);
  if (at < 0) return -1;
  *position = at;
  return 0;
}

bool output_file::open(const std::string& path) {
  abandon();
  write_error_ = 0;
  discarding_ = false;
  problem_.clear();
  if (!output_target_open(target_, path, problem_)) return false;
  start_ = lseek64(target_.descriptor, 0, SEEK_CUR);
  if (start_ < 0) start_ = 0;
  cookie_io_functions_t functions = {nullptr, write_out, seek, nullptr};
  stream_ = fopencookie(this, "wb", functions);
  if (!stream_) {
    int reason = errno;
    output_target_abandon(target_);
    errno = reason;
    problem_ = "cannot write " + path + ": " + std::strerror(reason);
    return false;
  }
  setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
  return true;
}

bool output_file::seekable() const {
  if (target_.descriptor < 0) return false;
  int flags = fcntl(target_.descriptor, F_GETFL);
  return flags >= 0 && !(flags & O_APPEND) && lseek(target_.descriptor, 0, SEEK_CUR) >= 0;
}

bool output_file::return_to_start() {
  return std::fseek(stream_, static_cast<long>(start_), SEEK_SET) == 0;
}

bool output_file::finish() {
  if (!stream_) return false;
  bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  std::fclose(stream_);
  stream_ = nullptr;
  if (!written) {
    problem_ = write_failure();
    output_target_abandon(target_);
    return false;
  }
  return output_target_finish(target_, problem_);
}

void output_file::abandon() {
  if (stream_) {
    discarding_ = true;
    std::fclose(stream_);
    stream_ = nullptr;
  }
  output_target_abandon(target_);
}

void output_files_check_writes() {}
