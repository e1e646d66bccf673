#include "converters/score_compiler/output_files.h"

#include <cstdio>

#include "converters/common/array_source.h"
#include "tools/common/output_file.h"

namespace {
bool refuse(const output_file& file) {
  std::string problem = file.problem().empty() ? file.write_failure() : file.problem();
  std::fprintf(stderr, "score-compiler: %s\n", problem.c_str());
  return false;
}
}  // namespace

// Both files are finished before either is moved into place, so a failure
// leaves neither; a device or FIFO is written straight into, never replaced.
bool write_module_files(const std::vector<uint8_t>& module, const std::string& cpp_path,
                        const std::string& hsc_path) {
  output_file hsc;
  if (!hsc.open(hsc_path)) return refuse(hsc);
  std::fwrite(module.data(), 1, module.size(), hsc.stream());
  if (!hsc.finish()) return refuse(hsc);
  output_file cpp;
  if (!cpp.open(cpp_path)) return refuse(cpp);
  print_sized_array_source(cpp.stream(), "assets/music_module.h", "music_module", module.data(),
                           static_cast<int>(module.size()));
  if (!cpp.finish()) return refuse(cpp);
  if (!hsc.keep()) return refuse(hsc);
  return cpp.keep() || refuse(cpp);
}
