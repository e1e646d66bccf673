// Where a named output is written, on Windows. As on POSIX systems a file is
// written under a temporary name beside it and put in place once complete;
// a file it replaces is replaced by ReplaceFileW, which keeps what Windows
// keeps of a file across a replacement (its attributes, security and
// creation time). What would refuse the replacement at the end (another
// program holding the file open without letting it be removed, a read-only
// file, one the user may not change; output_rules_windows.cpp) refuses it
// before anything is written, with Windows' own reason. A device (NUL, CON)
// or a pipe is written straight into, and "-" is standard output, in binary
// mode: no byte of a WAV or a trace is changed on the way. So is the file
// that standard output already is (after ">> log"), so that the shell's
// file keeps what it had. Names are UTF-8, given to Windows in UTF-16.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/common/command_line.h"
#include "tools/common/given_descriptors.h"
#include "tools/common/output_rules.h"
#include "tools/common/output_target.h"
#include "tools/common/path_names.h"
#include "tools/common/windows_text.h"

namespace {
// Whether an output writes where standard error goes.
struct output_state {
  bool standard_error_taken = false;
};
output_state state;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a replaced file's attributes say of it that the new one keeps (a
// read-only file is not replaced at all).
constexpr DWORD attributes_kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::string why(const std::string& name, DWORD error) {
  errno = errno_for(error);
  return "cannot write " + name + ": " + windows_reason(error);
}

HANDLE open_existing(const std::string& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(windows_name(path).c_str(), access, share_all, nullptr, OPEN_EXISTING, flags,
                     nullptr);
}

HANDLE handle_of(int descriptor) {
  return descriptor < 0 ? INVALID_HANDLE_VALUE
                        : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

bool same_file(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  if (!GetFileInformationByHandle(a, &first) || !GetFileInformationByHandle(b, &second))
    return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool is_console(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// An output written straight into what standard error is (the console,
// say) is noted, so that no progress line is drawn into it.
bool took(output_target& target) {
  HANDLE output = handle_of(target.descriptor);
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  if ((is_console(output) && is_console(errors)) || same_file(output, errors))
    state.standard_error_taken = true;
  return true;
}

// A descriptor of the C library for a handle, written in binary.
bool adopt(output_target& target, HANDLE handle, std::string& problem) {
  target.descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  if (target.descriptor >= 0) return true;
  CloseHandle(handle);
  problem = "cannot write " + target.name + ": no descriptor left for it";
  return false;
}

// Standard output as it was given, in binary mode; from then on what else
// the program prints there goes to standard error instead, so that the
// output stays whole.
bool open_standard_output(output_target& target, std::string& problem) {
  target.inherited = true;
  int given = take_standard_output();
  if (given >= 0 && (target.descriptor = _dup(given)) >= 0) {
    _setmode(target.descriptor, _O_BINARY);
    return took(target);
  }
  problem = "cannot write " + target.path + ": " + std::strerror(errno ? errno : EBADF);
  return false;
}

// Whether the existing file `path` is the one standard output has open.
bool is_standard_output_file(const std::string& path) {
  if (!was_given(1)) return false;
  HANDLE given = handle_of(given_descriptor_now(1));
  if (given == INVALID_HANDLE_VALUE || GetFileType(given) != FILE_TYPE_DISK) return false;
  HANDLE named = open_existing(path, FILE_READ_ATTRIBUTES);
  if (named == INVALID_HANDLE_VALUE) return false;
  bool same = same_file(named, given);
  CloseHandle(named);
  return same;
}

bool open_temporary(output_target& target, std::string& problem) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporary_name_beside(target.path, attempt);
    // Shared for writing too, and asking nothing more: ffmpeg writes a
    // video into it by its name, as most Windows programs open a file.
    HANDLE handle = CreateFileW(windows_name(temporary).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      target.temporary = temporary;
      if (adopt(target, handle, problem)) return true;
      DeleteFileW(windows_name(temporary).c_str());
      target.temporary.clear();
      return false;
    }
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    // The file itself may be writable: name what refused, its folder.
    problem = target.replacing
                  ? "cannot write " + target.name + ": cannot make its replacement in " +
                        folder_of(target.path) + ": " + windows_reason(error)
                  : why(target.name, error);
    errno = errno_for(error);
    return false;
  }
  problem = "cannot write " + target.name + ": no free name for its temporary file";
  return false;
}

// A file on a disk, existing or new: written under a temporary name beside
// it, if everything that puts it in place at the end will be allowed.
bool open_file(output_target& target, bool exists, std::string& problem) {
  const std::string& name = target.name;
  std::string reason;
  struct stat unused {};
  if (exists ? !may_replace(name, unused, reason) : !may_create(name, reason)) {
    problem = "cannot write " + name + ": " + reason;
    return false;
  }
  target.replacing = exists;
  return open_temporary(target, problem);
}
}  // namespace

bool outputs_write_standard_error() { return state.standard_error_taken; }

std::string temporary_name_beside(const std::string& path, int attempt) {
  std::string leaf = leaf_of(path);
  std::string suffix = ".part-";
  suffix += std::to_string(GetCurrentProcessId());
  if (attempt > 0) {
    suffix += '-';
    suffix += std::to_string(attempt);
  }
  // A name's limit is 255 UTF-16 units; a UTF-8 byte count is never fewer.
  constexpr size_t longest = 255;
  size_t room = longest > suffix.size() ? longest - suffix.size() : 0;
  if (leaf.size() > room) {
    leaf.resize(room);
    // Cut at a character's start, so the name stays readable as text.
    while (!leaf.empty() && (static_cast<unsigned char>(leaf.back()) & 0xC0) == 0x80)
      leaf.pop_back();
    if (!leaf.empty() && static_cast<unsigned char>(leaf.back()) >= 0xC0) leaf.pop_back();
  }
  return path.substr(0, path.size() - leaf_of(path).size()) + leaf + suffix;
}

bool output_target_open(output_target& target, const std::string& name, std::string& problem) {
  target = {};
  target.name = name;
  target.path = name;
  if (is_standard_stream(name)) {
    target.path = "standard output";
    return open_standard_output(target, problem);
  }
  DWORD attributes = GetFileAttributesW(windows_name(name).c_str());
  if ((attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ||
      leaf_of(name).empty()) {
    errno = EISDIR;
    problem = "cannot write " + name + ": it is a folder";
    return false;
  }
  // The file the shell opened as standard output (">> log", "> log"),
  // which may well not let anyone else write it.
  if (attributes != INVALID_FILE_ATTRIBUTES && is_standard_output_file(name))
    return open_standard_output(target, problem);
  HANDLE existing = open_existing(name, GENERIC_WRITE);
  if (existing == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return open_file(target, false, problem);
    // Refused for writing: what may_replace says of it, as of a file.
    if (attributes != INVALID_FILE_ATTRIBUTES) return open_file(target, true, problem);
    problem = why(name, error);
    return false;
  }
  if (GetFileType(existing) != FILE_TYPE_DISK)
    return adopt(target, existing, problem) && took(target);
  CloseHandle(existing);
  return open_file(target, true, problem);
}

bool output_target_finish(output_target& target, std::string& problem) {
  if (target.descriptor < 0) return true;
  // A file's bytes are on the disk before its name moves to them, so that a
  // crash leaves the old file or the new one, never an empty one.
  DWORD error = 0;
  if (!target.straight() && !FlushFileBuffers(handle_of(target.descriptor))) error = GetLastError();
  bool closed = _close(target.descriptor) == 0;
  target.descriptor = -1;
  if (error == 0 && closed) return true;
  problem = error ? why(target.name, error) : "cannot write " + target.name + ": it did not close";
  output_target_abandon(target);
  return false;
}

bool output_target_keep(output_target& target, std::string& problem) {
  if (target.straight()) return true;
  // Whole paths: a replacement works on the folder both files are in.
  std::wstring path = windows_full_path(target.path),
               temporary = windows_full_path(target.temporary);
  bool moved = false;
  DWORD error = 0;
  if (target.replacing) {
    DWORD kept = GetFileAttributesW(path.c_str()) & attributes_kept;
    moved = ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                         nullptr);
    error = moved ? 0 : GetLastError();
    // Where the file system's replacement falls short of Windows' own.
    if (moved && (GetFileAttributesW(path.c_str()) & attributes_kept) != kept)
      SetFileAttributesW(path.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
  }
  // A new name, or a file removed while the run went on.
  if (!moved && (!target.replacing || error == ERROR_FILE_NOT_FOUND)) {
    moved = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
    error = moved ? 0 : GetLastError();
  }
  if (!moved) {
    problem = "cannot move the finished " + target.name + " into place: " + windows_reason(error);
    output_target_abandon(target);
    return false;
  }
  target.temporary.clear();
  return true;
}

void output_target_abandon(output_target& target) {
  if (target.descriptor >= 0) _close(target.descriptor);
  target.descriptor = -1;
  if (target.straight()) return;
  DeleteFileW(windows_name(target.temporary).c_str());
  target.temporary.clear();
}

namespace {
// What the name stands for: its handle, or standard output's as given.
HANDLE open_for_identity(const std::string& name) {
  if (!is_standard_stream(name))
    return open_existing(name, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
  HANDLE copy = INVALID_HANDLE_VALUE;
  HANDLE given = handle_of(given_descriptor_now(1));
  if (given != INVALID_HANDLE_VALUE)
    DuplicateHandle(GetCurrentProcess(), given, GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  return copy;
}
}  // namespace

std::string output_identity(const std::string& name) {
  HANDLE handle = open_for_identity(name);
  if (handle != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION file;
    bool known = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &file);
    CloseHandle(handle);
    if (known)
      return "file:" + std::to_string(file.dwVolumeSerialNumber) + ":" +
             std::to_string(file.nFileIndexHigh) + ":" + std::to_string(file.nFileIndexLow);
  }
  if (is_standard_stream(name)) return "standard output";
  // A new file: its whole path, in the one case Windows compares names in.
  return "new:" + windows_folded_full_path(name);
}

// Windows has no names for a process's own handles.
bool names_a_descriptor(const std::string&) { return false; }

bool takes_any_number_of_writers(const std::string& name) {
  HANDLE handle = open_for_identity(name);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool character = GetFileType(handle) == FILE_TYPE_CHAR;
  CloseHandle(handle);
  return character;
}
