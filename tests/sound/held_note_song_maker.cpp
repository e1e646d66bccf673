// Writes the held-note module as the C++ source of the compiled-in song, for
// the desktop program that shows the closing's fade on a steady note.
#include <cstdio>
#include <string>

#include "converters/common/array_source.h"
#include "tests/sound/held_note_module.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  test_module module = held_note_module(1);
  std::string error;
  if (!write_sized_array_source(argv[1], "assets/music_module.h", "music_module", module.data(),
                                static_cast<int>(module.size()), error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  return 0;
}
