#pragma once
// The Windows build puts this before every source of the tools (through the
// compiler's -include): the few POSIX names that their shared files use and
// mingw-w64's C library lacks, with what each means on Windows. The files
// that differ more (how an output is opened, written and replaced, the stop
// signals, starting ffmpeg) have Windows files of their own beside the POSIX
// ones instead.
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>

// Windows files have no owner or group that a program gives as a number.
typedef unsigned uid_t;
typedef unsigned gid_t;
inline int chown(const char*, uid_t, gid_t) { return 0; }
#define S_ISUID 04000
#define S_ISGID 02000
#define S_ISVTX 01000

// Symbolic links are left to Windows to follow: stat sees through them.
#define S_ISLNK(mode) 0
inline int lstat(const char* path, struct stat* status) { return stat(path, status); }
inline char* realpath(const char* path, char* resolved) {
  return _fullpath(resolved, path, _MAX_PATH);
}

inline int mkdir(const char* path, mode_t) { return _mkdir(path); }

// No signal is held on Windows: a console event only raises the tools' flag,
// on a thread of its own, and the run looks at it where it can stop.
typedef unsigned long sigset_t;
#define SIG_BLOCK 0
#define SIG_UNBLOCK 1
#define SIG_SETMASK 2
inline int sigemptyset(sigset_t* set) { return *set = 0, 0; }
inline int sigprocmask(int, const sigset_t*, sigset_t* before) {
  if (before) *before = 0;
  return 0;
}
