// What a named output's stream does the same on every system.
#include "tools/common/output_file.h"

#include <cerrno>
#include <cstring>

#include "tools/common/command_line.h"

std::string output_file::write_failure() const {
  // "-" is named as the messages of opening it name it.
  std::string name = is_standard_stream(target_.name) ? "standard output" : target_.name;
  return "cannot write " + name + ": " +
         std::strerror(write_error_ ? write_error_
                       : errno      ? errno
                                    : EIO);
}

bool output_file::keep() { return output_target_keep(target_, problem_); }

bool output_file::commit() { return finish() && keep(); }
