#pragma once
// Text between the tools, which keep it in UTF-8, and Windows, which takes
// names in UTF-16 and gives its reasons in words and codes of its own.
#include <windows.h>

#include <string>

std::wstring windows_name(const std::string& utf8);
std::string utf8_of(const std::wstring& wide);

// Windows' message for an error code, without its closing full stop.
std::string windows_reason(DWORD error);

// The errno that stands nearest to a Windows error code, for callers that
// look there.
int errno_for(DWORD error);

// The whole path of a name, in UTF-16.
std::wstring windows_full_path(const std::string& name);

// The whole path of a name, folded to one case as Windows compares names.
std::string windows_folded_full_path(const std::string& name);
