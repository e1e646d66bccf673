// What Windows will let this user do with the name of an output, found out
// before a run begins. A file or folder is replaced through a handle that
// may remove it, so it is opened that way now, beside whatever else has it
// open: another program that holds it without letting it be removed (a
// sharing violation), a read-only file and one the user may not change are
// all refused here, in Windows' words.
#include <windows.h>

#include <cerrno>

#include "tools/common/output_rules.h"
#include "tools/common/path_names.h"
#include "tools/common/windows_text.h"

namespace {
bool refuse(DWORD error, std::string& reason, const char* note = nullptr) {
  reason = windows_reason(error);
  if (note) reason += std::string(" (") + note + ")";
  errno = errno_for(error);
  return false;
}
}  // namespace

bool may_create(const std::string& path, std::string& reason) {
  DWORD attributes = GetFileAttributesW(windows_name(folder_of(path)).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return refuse(GetLastError(), reason);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return refuse(ERROR_DIRECTORY, reason);
  return true;
}

bool may_replace(const std::string& path, const struct stat&, std::string& reason) {
  std::wstring name = windows_name(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return refuse(GetLastError(), reason);
  bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
  // What Windows refuses to replace, whoever asks.
  if (!folder && (attributes & FILE_ATTRIBUTE_READONLY))
    return refuse(ERROR_ACCESS_DENIED, reason, "it is read-only");
  HANDLE probe = CreateFileW(name.c_str(), folder ? DELETE : GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    bool read_only = attributes & FILE_ATTRIBUTE_READONLY;
    return refuse(error, reason,
                  error == ERROR_ACCESS_DENIED && read_only ? "it is read-only" : nullptr);
  }
  CloseHandle(probe);
  return may_create(path, reason);
}

// Windows follows a link for every user alike.
bool may_follow_link(const std::string&, const struct stat&) { return true; }
