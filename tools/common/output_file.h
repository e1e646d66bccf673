#pragma once
#include <cstdio>
#include <string>

#include "tools/common/output_target.h"

// A file named on the command line, written through a stream: under a
// temporary name beside it that is renamed into place only when complete
// (abandoned ones are removed), or straight into a device, FIFO or
// descriptor. A failed write is reported at once to the output failure hook
// (on Windows, whose streams take no writer of the program's own, at the
// next output_files_check_writes).
class output_file {
 public:
  // False, with errno set and problem() saying why, when it cannot be written.
  bool open(const std::string& path);
  std::FILE* stream() const { return stream_; }
  // Whether the stream can go back (a FIFO or a terminal cannot, nor a
  // descriptor open for appending).
  bool seekable() const;
  // Goes back to where the writing began (not the file's start, for a
  // descriptor the shell had written into before).
  bool return_to_start();
  // Flushes and closes, checking every write, without moving it into place
  // yet; false (and removed) on a write error.
  bool finish();
  bool keep();     // moves a finished file into place; false (and removed) if it cannot
  bool commit();   // both
  void abandon();  // closes and removes the temporary file; what went straight out stays
  const std::string& problem() const { return problem_; }
  // "cannot write NAME: " and the reason of the first failed write, or of the
  // call that just failed when no write has.
  std::string write_failure() const;
  ~output_file() { abandon(); }

  // For the stream's own writing, where the system's C library takes a
  // writer of the program's own (output_file_posix.cpp).
  static ssize_t write_out(void* file, const char* bytes, size_t size);
  static int seek(void* file, off64_t* position, int whence);

 private:
  output_target target_;
  std::FILE* stream_ = nullptr;
  off64_t start_ = 0;        // where the writing began
  int write_error_ = 0;      // the reason of the first failed write
  bool discarding_ = false;  // abandoned: what is still buffered goes nowhere
  std::string problem_;
  friend void output_files_check_writes();
};

// Reports the first failed write into an open output_file since the last
// look, where the system's streams do not report it at once (Windows'). The
// run calls it at each step (act_on_stop_signal); on POSIX systems, where
// every write is reported as it fails, it has nothing to do.
void output_files_check_writes();
