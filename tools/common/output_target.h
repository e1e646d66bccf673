#pragma once
// Where a file named on a tool's command line is written, so that writing it
// never destroys what the name stands for:
// - a regular file, or a new name, is written under a temporary name in the
//   same directory and renamed over it only once complete, so a failed or
//   stopped run leaves the old file (or nothing) behind. The new file gets
//   the old one's mode, and its owner and group where the user may set them;
//   it is a new file all the same, so another hard link keeps the old bytes.
//   What would refuse the rename at the end, or the shell's ">" (see
//   output_rules.h), refuses it before anything is written;
// - a symbolic link is followed, as the kernel follows one for the shell: its
//   target is the file written;
// - a name of one of the descriptors the process was given, however spelt
//   (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N, a link to one,
//   or any name of the file that such a descriptor has open, as after
//   ">> log"), is written into that open descriptor, as the shell set it up,
//   so that ">>" appends and nothing the shell writes there is lost;
// - a name of another process's descriptor that appends (/proc/PID/fd/N
//   after that process's ">>") is appended to, opened afresh, so that
//   nothing that process writes there later goes into a replaced file;
// - anything else that exists (a device such as /dev/null, a FIFO, a socket)
//   is opened and written straight into, never replaced;
// - "-" is standard output, written straight into; what the program prints
//   to standard output from then on goes to standard error (so too when a
//   name of descriptor 1 is written);
// - a directory is refused.
// The shared parts are in output_target.cpp; the rest depends on the system
// (output_target_posix.cpp, and output_target_windows.cpp, which says what
// these rules are in Windows' terms).

#include <sys/stat.h>

#include <string>
#include <vector>

struct output_target {
  std::string name;         // as given
  std::string path;         // what is written in the end: name with its links followed
  std::string temporary;    // written first and renamed over path; empty when straight
  int descriptor = -1;      // open for writing until finished or abandoned
  bool inherited = false;   // a copy of a descriptor the process was given: no name to open again
  bool replacing = false;   // an existing file: the new one takes what it may of it
  struct stat replaced {};  // that file as stat found it (its mode, owner and group)
  bool straight() const { return temporary.empty(); }
};

// Resolves name and opens what is to be written: the temporary file, created
// afresh, or the target itself. On failure says why in `problem` (with the
// system's reason), sets errno and leaves nothing behind.
bool output_target_open(output_target& target, const std::string& name, std::string& problem);

// Completes what was written without putting it in place yet: a temporary
// file is synced to the disk and given the replaced file's mode and owners,
// and the descriptor is closed. On failure removes the temporary file and
// says why.
bool output_target_finish(output_target& target, std::string& problem);

// Renames a finished temporary file into place. On failure removes it and says why.
bool output_target_keep(output_target& target, std::string& problem);

// Finishes and keeps, for a file written on its own.
bool output_target_commit(output_target& target, std::string& problem);

// Closes the descriptor and removes the temporary file, if any. Safe to repeat.
void output_target_abandon(output_target& target);

// A name for a temporary file beside `path` (same directory, so a rename is
// atomic) that stays within the file system's limit on a name's length;
// `attempt` makes another one when the first is taken.
std::string temporary_name_beside(const std::string& path, int attempt);

// What a name stands for once its links are followed: an existing file by its
// device and inode, a new one by its directory's real path and its own name.
// Two names that write the same file have equal identities.
std::string output_identity(const std::string& name);

// Whether the name is spelt as one of the process's descriptors, open or
// not (/dev/stdout, /dev/fd/N, /proc/self/fd/N, a link to one).
bool names_a_descriptor(const std::string& name);

// Whether what the name stands for takes any number of writers without harm
// (a character device: a null device, a terminal).
bool takes_any_number_of_writers(const std::string& name);

struct named_output {
  std::string option;  // e.g. "--wav"
  std::string name;
};

// The first two outputs that are the same file, as "--wav x and --trace ./x
// are the same file", or empty when all differ. Empty names are not outputs,
// and a character device such as /dev/null may take several.
std::string repeated_output(const std::vector<named_output>& outputs);

// Whether an output opened so far writes straight into what standard error
// is (/dev/stderr on a terminal), where a progress line would mix with it.
bool outputs_write_standard_error();

// Called after every return of a write into an output, even a partial one,
// and whenever opening one (a FIFO waiting for its reader) is interrupted: a
// tool that only flags its stop signals acts on them there.
void set_output_interruption_hook(void (*hook)());
void output_interruption_point();  // runs the hook, if there is one

// Called at once when a write into an output fails, with the reason ("cannot
// write NAME: ..."): a tool stops its run there, not at its end.
void set_output_failure_hook(void (*hook)(const std::string& problem));
void output_write_failed(const std::string& problem);  // runs the hook, if there is one
