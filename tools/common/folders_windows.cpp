#include <windows.h>

#include <cerrno>
#include <vector>

#include "tools/common/folders.h"
#include "tools/common/windows_text.h"

namespace {
bool refuse(DWORD error, std::string& reason) {
  reason = windows_reason(error);
  errno = errno_for(error);
  return false;
}
}  // namespace

bool make_folder(const std::string& path, std::string& reason) {
  if (CreateDirectoryW(windows_name(path).c_str(), nullptr)) return true;
  return refuse(GetLastError(), reason);
}

// A symbolic link or junction to a folder is opened through; the folder's
// own path is what Windows then says it has open.
std::string folder_links_followed(const std::string& path) {
  std::wstring name = windows_name(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return path;
  HANDLE folder = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return path;
  std::vector<wchar_t> target(32768);
  DWORD length = GetFinalPathNameByHandleW(folder, target.data(), static_cast<DWORD>(target.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(folder);
  if (length == 0 || length >= target.size()) return path;
  std::wstring followed(target.data(), length);
  // "\\?\C:\..." names a drive's path; the tools name it "C:\...".
  if (followed.rfind(L"\\\\?\\", 0) == 0 && followed.size() > 6 && followed[5] == L':')
    followed.erase(0, 4);
  return utf8_of(followed);
}

// A new folder takes the permissions its parent hands down, as any folder
// made there does; what was set on the old one alone is not copied.
void give_folder_what_it_replaces(const std::string&, const struct stat&) {}

// Windows moves a folder only to a free name: an empty folder there is
// removed first (RemoveDirectoryW refuses one with anything in it).
bool move_folder_into_place(const std::string& from, const std::string& to, std::string& reason) {
  std::wstring source = windows_name(from), target = windows_name(to);
  if (MoveFileExW(source.c_str(), target.c_str(), 0)) return true;
  DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS && error != ERROR_ACCESS_DENIED)
    return refuse(error, reason);
  if (!RemoveDirectoryW(target.c_str())) return refuse(GetLastError(), reason);
  if (MoveFileExW(source.c_str(), target.c_str(), 0)) return true;
  return refuse(GetLastError(), reason);
}
