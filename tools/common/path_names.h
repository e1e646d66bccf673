#pragma once
// The parts of a path as the tools name things: the folder a name is in and
// its last part. On Windows either slash separates them, and a drive or a
// share is the root (path_names_windows.cpp).
#include <string>

// "." for a bare name, the root itself ("/", "C:\") for one right under it.
std::string folder_of(const std::string& path);

// What follows the last slash; empty when the path ends in one.
std::string leaf_of(const std::string& path);
