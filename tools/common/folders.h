#pragma once
// The folders the tools make and put in place (the recorder's frames, its
// exported assets), where the system's calls differ: folders_posix.cpp and
// folders_windows.cpp.
#include <sys/stat.h>

#include <string>

// Makes a new folder; false with errno set (EEXIST where something is
// there) and the system's reason in `reason`.
bool make_folder(const std::string& path, std::string& reason);

// The folder a link to a folder leads to (the link stays, and what it names
// is replaced), or `path` itself where it is no link.
std::string folder_links_followed(const std::string& path);

// Gives a new folder what this user may give it of the one it is to replace
// (`old`, as stat found it): its mode, owner and group on a POSIX system.
void give_folder_what_it_replaces(const std::string& folder, const struct stat& old);

// Moves the folder `from` to `to`, which is an empty folder or nothing; a
// folder that has something in it by now stays, and the move fails. False
// with the system's reason.
bool move_folder_into_place(const std::string& from, const std::string& to, std::string& reason);
