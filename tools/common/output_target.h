#pragma once
// Where a file named on a tool's command line is written, so that writing it
// never destroys what the name stands for:
// - a regular file, or a new name, is written under a temporary name in the
//   same directory and renamed over it only once complete, so a failed or
//   stopped run leaves the old file (or nothing) behind;
// - a symbolic link is followed: its target is the file written;
// - anything else that exists (a device such as /dev/null, a FIFO, a socket)
//   is opened and written straight into, never replaced;
// - "-" is standard output, written straight into; what the program prints
//   to standard output from then on goes to standard error;
// - a directory is refused.

#include <string>
#include <vector>

struct output_target {
  std::string name;       // as given
  std::string path;       // what is written in the end: name with its links followed
  std::string temporary;  // written first and renamed over path; empty when straight
  int descriptor = -1;    // open for writing until committed or abandoned
  bool straight() const { return temporary.empty(); }
};

// Resolves name and opens what is to be written: the temporary file, created
// afresh, or the target itself. On failure says why in `problem` (with the
// system's reason), sets errno and leaves nothing behind.
bool output_target_open(output_target& target, const std::string& name, std::string& problem);

// Closes the descriptor and, for a file written under a temporary name,
// renames it into place. On failure removes the temporary file and says why.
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

struct named_output {
  std::string option;  // e.g. "--wav"
  std::string name;
};

// The first two outputs that are the same file, as "--wav x and --trace ./x
// are the same file", or empty when all differ. Empty names are not outputs,
// and a character device such as /dev/null may take several.
std::string repeated_output(const std::vector<named_output>& outputs);

// Called after every return of a write into an output, even a partial one,
// and whenever opening one (a FIFO waiting for its reader) is interrupted: a
// tool that only flags its stop signals acts on them there.
void set_output_interruption_hook(void (*hook)());
void output_interruption_point();  // runs the hook, if there is one

// For tools that do their writing in one long call: on SIGINT, SIGTERM or
// SIGHUP, the handler itself removes every temporary file still open, prints
// "<tool>: stopped by a signal; no output was kept" and ends by that signal;
// on SIGPIPE (an output's reader went away) the same, with its own line.
void remove_temporaries_on_stop_signals(const char* tool);
