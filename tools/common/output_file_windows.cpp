// A named output's stream on Windows: the C library's own stream on a copy
// of the output's descriptor, in binary mode. Windows' C library has no
// stream with a writer of the program's own, so a write that fails (a full
// disk) is found by output_files_check_writes at the run's next step rather
// than inside the write itself.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/common/windows_text.h"

namespace {
constexpr size_t stream_buffer_size = 1 << 16;

// The files open now, for output_files_check_writes to look at.
struct open_files_state {
  std::vector<output_file*> files;
};
open_files_state open_files;

void forget(output_file* file) {
  auto& files = open_files.files;
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

// Whether the disk a file is on has less room left than one buffer of the
// stream.
bool disk_is_full(HANDLE file) {
  std::vector<wchar_t> path(32768);
  DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= path.size()) return false;
  std::wstring folder(path.data(), length);
  folder.erase(folder.find_last_of(L'\\') + 1);
  ULARGE_INTEGER room;
  return GetDiskFreeSpaceExW(folder.c_str(), &room, nullptr, nullptr) &&
         room.QuadPart < stream_buffer_size;
}

// Why the C library's write failed, which it does not always say: one that
// ran out of room part way returns short and leaves errno as it was. Such a
// disk is known by what it has left; anything else (a pipe that broke)
// fails whole, and says so.
int reason_of_failed_write(int descriptor) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (GetFileType(handle) == FILE_TYPE_DISK) return disk_is_full(handle) ? ENOSPC : EIO;
  return errno ? errno : EIO;
}
}  // namespace

bool output_file::open(const std::string& path) {
  abandon();
  write_error_ = 0;
  discarding_ = false;
  problem_.clear();
  if (!output_target_open(target_, path, problem_)) return false;
  start_ = _lseeki64(target_.descriptor, 0, SEEK_CUR);
  if (start_ < 0) start_ = 0;
  int copy = _dup(target_.descriptor);
  stream_ = copy >= 0 ? _fdopen(copy, "wb") : nullptr;
  if (!stream_) {
    int reason = errno;
    if (copy >= 0) _close(copy);
    output_target_abandon(target_);
    errno = reason;
    problem_ = "cannot write " + path + ": " + std::strerror(reason);
    return false;
  }
  setvbuf(stream_, nullptr, _IOFBF, stream_buffer_size);
  open_files.files.push_back(this);
  return true;
}

bool output_file::seekable() const {
  if (target_.descriptor < 0) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(target_.descriptor));
  return GetFileType(handle) == FILE_TYPE_DISK && _lseeki64(target_.descriptor, 0, SEEK_CUR) >= 0;
}

bool output_file::return_to_start() { return _fseeki64(stream_, start_, SEEK_SET) == 0; }

bool output_file::finish() {
  if (!stream_) return false;
  bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  if (!written && write_error_ == 0) write_error_ = reason_of_failed_write(target_.descriptor);
  std::fclose(stream_);
  stream_ = nullptr;
  forget(this);
  if (!written) {
    problem_ = write_failure();
    output_target_abandon(target_);
    return false;
  }
  return output_target_finish(target_, problem_);
}

void output_file::abandon() {
  if (stream_) {
    // What is still buffered goes nowhere: the stream's descriptor goes first.
    discarding_ = true;
    _close(_fileno(stream_));
    std::fclose(stream_);
    stream_ = nullptr;
    forget(this);
  }
  output_target_abandon(target_);
}

void output_files_check_writes() {
  for (output_file* file : open_files.files) {
    if (!std::ferror(file->stream())) continue;
    if (file->write_error_ == 0)
      file->write_error_ = reason_of_failed_write(file->target_.descriptor);
    output_write_failed(file->write_failure());
    return;
  }
}
