// Where a named output is written, on Windows. As on POSIX systems a file is
// written under a temporary name beside it and put in place once complete;
// a file it replaces is replaced by ReplaceFileW, which keeps what Windows
// keeps of a file across a replacement (its attributes, security and
// creation time). A file another program holds open in a way that would
// stop the replacement (a sharing violation), a read-only file or one the
// user may not change is refused before anything is written, with
// Windows' own reason. A device (NUL, CON) or a pipe is written straight
// into, and "-" is standard output, in binary mode: no byte of a WAV or a
// trace is changed on the way. Names are UTF-8, given to Windows in UTF-16.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/output_target.h"
#include "tools/common/windows_text.h"

namespace {
// What the writing of outputs shares: the tool's hooks, and standard output
// as it was given once "-" has moved it aside.
struct output_state {
  void (*interruption_hook)() = nullptr;
  void (*failure_hook)(const std::string& problem) = nullptr;
  int standard_output = -1;
  bool standard_error_taken = false;  // an output writes where standard error goes
};
output_state state;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool is_separator(char c) { return c == '/' || c == '\\'; }

size_t last_separator(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  // "C:name" is a name in the current folder of drive C.
  if (at == std::string::npos && path.size() >= 2 && path[1] == ':') return 1;
  return at;
}

std::string directory_of(const std::string& path) {
  size_t at = last_separator(path);
  if (at == std::string::npos) return ".";
  if (at == 0 || (at == 2 && path[1] == ':' && is_separator(path[2]))) return path.substr(0, at + 1);
  if (at == 1 && path[1] == ':') return path.substr(0, 2);
  return path.substr(0, at);
}

std::string leaf_of(const std::string& path) {
  size_t at = last_separator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string why(const std::string& name, DWORD error) {
  return "cannot write " + name + ": " + windows_reason(error);
}

// errno for callers that look there, from Windows' reason.
void set_errno_from(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: errno = EBUSY; break;
    case ERROR_DISK_FULL: errno = ENOSPC; break;
    default: errno = EACCES; break;
  }
}

HANDLE open_existing(const std::string& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(windows_name(path).c_str(), access, share_all, nullptr, OPEN_EXISTING, flags,
                     nullptr);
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
  HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(target.descriptor));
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

// Standard output as it was given, in binary mode. The first time an output
// takes it, what else the program prints there from then on goes to
// standard error instead, so that the output stays whole.
bool open_standard_output(output_target& target, std::string& problem) {
  target.inherited = true;
  target.path = "standard output";
  if (state.standard_output < 0) {
    std::fflush(stdout);
    int kept = _dup(_fileno(stdout));
    if (kept < 0 || _dup2(_fileno(stderr), _fileno(stdout)) != 0) {
      if (kept >= 0) _close(kept);
      problem = "cannot write standard output: it is closed";
      return false;
    }
    state.standard_output = kept;
  }
  target.descriptor = _dup(state.standard_output);
  if (target.descriptor < 0) {
    problem = "cannot write standard output: it is closed";
    return false;
  }
  _setmode(target.descriptor, _O_BINARY);
  return took(target);
}

bool open_temporary(output_target& target, std::string& problem) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporary_name_beside(target.path, attempt);
    HANDLE handle = CreateFileW(windows_name(temporary).c_str(), GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      target.temporary = temporary;
      if (adopt(target, handle, problem)) return true;
      DeleteFileW(windows_name(temporary).c_str());
      target.temporary.clear();
      return false;
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      // The file itself may be writable: name what refused, its folder.
      problem = target.replacing ? "cannot write " + target.name +
                                       ": cannot make its replacement in " +
                                       directory_of(target.path) + ": " + windows_reason(error)
                                 : why(target.name, error);
      set_errno_from(error);
      return false;
    }
  }
  problem = "cannot write " + target.name + ": no free name for its temporary file";
  return false;
}
}  // namespace

bool outputs_write_standard_error() { return state.standard_error_taken; }

void set_output_interruption_hook(void (*hook)()) { state.interruption_hook = hook; }

void output_interruption_point() {
  if (state.interruption_hook) state.interruption_hook();
}

void set_output_failure_hook(void (*hook)(const std::string& problem)) {
  state.failure_hook = hook;
}

void output_write_failed(const std::string& problem) {
  if (state.failure_hook) state.failure_hook(problem);
}

// Whether the file or folder can be replaced now: it opens for writing and
// removal beside whatever else has it open, and it is not read-only.
bool may_replace(const std::string& path, const struct stat&) {
  DWORD attributes = GetFileAttributesW(windows_name(path).c_str());
  bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  HANDLE probe = open_existing(path, folder ? DELETE : GENERIC_WRITE | DELETE,
                               folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL);
  if (probe == INVALID_HANDLE_VALUE) {
    set_errno_from(GetLastError());
    return false;
  }
  CloseHandle(probe);
  return true;
}

std::string temporary_name_beside(const std::string& path, int attempt) {
  std::string leaf = leaf_of(path);
  std::string suffix = ".part-" + std::to_string(GetCurrentProcessId());
  if (attempt > 0) suffix += "-" + std::to_string(attempt);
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
  size_t at = last_separator(path);
  return (at == std::string::npos ? "" : path.substr(0, at + 1)) + leaf + suffix;
}

bool output_target_open(output_target& target, const std::string& name, std::string& problem) {
  target = {};
  target.name = name;
  target.path = name;
  if (is_standard_stream(name)) return open_standard_output(target, problem);
  DWORD attributes = GetFileAttributesW(windows_name(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    problem = "cannot write " + name + ": it is a folder";
    return false;
  }
  if (leaf_of(name).empty()) {
    errno = EISDIR;
    problem = "cannot write " + name + ": it names a folder";
    return false;
  }
  // Opened as it is, beside every other program that has it open and as
  // one that would also remove it: what a replacement needs of it.
  HANDLE existing = open_existing(name, GENERIC_WRITE | DELETE);
  if (existing == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      // A device or a pipe may refuse DELETE and still take what is written.
      existing = open_existing(name, GENERIC_WRITE);
      if (existing == INVALID_HANDLE_VALUE || GetFileType(existing) == FILE_TYPE_DISK) {
        if (existing != INVALID_HANDLE_VALUE) CloseHandle(existing);
        set_errno_from(error);
        problem = why(name, error);
        return false;
      }
    }
  }
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) return adopt(target, existing, problem) && took(target);
    CloseHandle(existing);
    target.replacing = true;
  }
  return open_temporary(target, problem);
}

bool output_target_finish(output_target& target, std::string& problem) {
  if (target.descriptor < 0) return true;
  // A file's bytes are on the disk before its name moves to them, so that a
  // crash leaves the old file or the new one, never an empty one.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(target.descriptor));
  DWORD error = 0;
  if (!target.straight() && !FlushFileBuffers(handle)) error = GetLastError();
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
  std::wstring path = windows_full_path(target.path), temporary = windows_full_path(target.temporary);
  bool moved = false;
  DWORD error = 0;
  if (target.replacing) {
    moved = ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                         nullptr);
    error = moved ? 0 : GetLastError();
  }
  // A new name, or a file removed while the run went on.
  if (!moved && (!target.replacing || error == ERROR_FILE_NOT_FOUND)) {
    moved = MoveFileExW(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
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

bool output_target_commit(output_target& target, std::string& problem) {
  return output_target_finish(target, problem) && output_target_keep(target, problem);
}

void output_target_abandon(output_target& target) {
  if (target.descriptor >= 0) _close(target.descriptor);
  target.descriptor = -1;
  if (target.straight()) return;
  DeleteFileW(windows_name(target.temporary).c_str());
  target.temporary.clear();
}

namespace {
// What the name stands for: its handle's, or standard output's, if it opens.
HANDLE open_for_identity(const std::string& name) {
  if (is_standard_stream(name)) {
    HANDLE given = reinterpret_cast<HANDLE>(_get_osfhandle(
        state.standard_output >= 0 ? state.standard_output : _fileno(stdout)));
    HANDLE copy = INVALID_HANDLE_VALUE;
    DuplicateHandle(GetCurrentProcess(), given, GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
  }
  return open_existing(name, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
}

bool is_character_device(const std::string& name) {
  HANDLE handle = open_for_identity(name);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool character = GetFileType(handle) == FILE_TYPE_CHAR;
  CloseHandle(handle);
  return character;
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

std::string repeated_output(const std::vector<named_output>& outputs) {
  std::vector<std::string> identities;
  for (const named_output& output : outputs) {
    bool compared = !output.name.empty() && !is_character_device(output.name);
    identities.push_back(compared ? output_identity(output.name) : "");
  }
  for (size_t i = 0; i < outputs.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (!identities[i].empty() && identities[i] == identities[j])
        return outputs[j].option + " " + outputs[j].name + " and " + outputs[i].option + " " +
               outputs[i].name + " are the same file";
  return "";
}
