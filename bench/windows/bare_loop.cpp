// The least a Windows program does to show a 320x200 picture at the VGA's
// refresh rate in a 960x720 window, for the given number of seconds, with
// the renderer SDL picks or (--software) SDL's own software renderer: what
// the show's CPU is measured against.
//   bare-loop [--software] SECONDS
#include <cstdlib>
#include <cstring>

#include "bench/desktop/minimal_loop.h"
#include "platform/vga.h"

namespace {
void nothing() {}
}  // namespace

int main(int argc, char** argv) {
  bool software = argc > 2 && std::strcmp(argv[1], "--software") == 0;
  double seconds = argc > 1 ? std::atof(argv[argc - 1]) : 0;
  int frames = static_cast<int>(seconds * vga_refresh_denominator / vga_refresh_numerator);
  if (frames <= 0) return 2;
  return run_minimal_present_loop(960, 720, frames, software, nothing) ? 0 : 2;
}
