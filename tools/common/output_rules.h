#pragma once
// What the system will let this user do with the name of an output, found
// out before a run begins, so that no run ends in a refusal after all its
// work: the rules the shell's ">" meets, and those of moving a finished file
// into place. Each says why not in `reason`, in the system's words, with a
// note where those alone would puzzle ("Device or resource busy (a mount
// point)"), and sets errno. On Windows (output_rules_windows.cpp) the rules
// are Windows' own: another program holding the file open without letting
// it be removed, a read-only file, one this user may not change.
#include <sys/stat.h>

#include <string>

// Whether this user may replace the existing file or directory at `path`
// (links followed), `file` being what stat found there: the kernel's answer
// to writing it (permissions, ACLs, a read-only file system; root may write
// any), asked without opening it; no append-only or immutable flag on it or
// on its folder; not a mount point, nor named by "." or ".."; and in a
// folder with the sticky bit (/tmp), what the kernel keeps others from there:
// renaming over another's file, and where the system protects such folders,
// writing it at all.
bool may_replace(const std::string& path, const struct stat& file, std::string& reason);

// Whether a finished file may be moved to the new name `path`: its folder
// takes new names but, append-only, would refuse the rename that puts the
// finished file there.
bool may_create(const std::string& path, std::string& reason);

// Whether this user may follow the symbolic link `link` (lstat gave
// `status`): where the system protects sticky world-writable folders, a link
// there is followed only by its owner, or if the folder's owner made it, as
// the kernel follows one for the shell.
bool may_follow_link(const std::string& link, const struct stat& status);
