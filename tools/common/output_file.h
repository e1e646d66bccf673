#pragma once
#include <cstdio>
#include <string>

// A file written under a temporary name beside its final one, and renamed
// into place only when it is complete; abandoned ones are removed.
class output_file {
 public:
  bool open(const std::string& path);
  std::FILE* stream() const { return stream_; }
  bool commit();    // closes and renames; false (and removed) on a write error
  void abandon();   // closes and removes the temporary file
  ~output_file() { abandon(); }

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};
