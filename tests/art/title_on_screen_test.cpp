// The title picture as the show's own frames show it, with the balls over it:
// one walk of the message lines runs on the headless machine, and every frame
// of its loop is looked at as the display shows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "assets/font.h"
#include "assets/picture_block.h"
#include "intro/intro.h"
#include "intro/messages.h"
#include "intro/phase_lengths.h"
#include "platform/headless/headless.h"
#include "platform/vga.h"

namespace {
constexpr uint8_t background = 32;
constexpr uint8_t white = 47;

bool is_ball(int index) { return index >= 15 && index <= 22; }
bool is_ink(int index) { return index > background; }

double luminance(const uint8_t* colours, int index) {
  const uint8_t* rgb = colours + 3 * index;
  return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
}

struct walk_figures {
  long contacts = 0;  // a ball's rim pixel beside a pixel of the picture's ink
  long faint = 0;     // of those, the two within 6 of 63 in luminance
  std::vector<bool> covered = std::vector<bool>(vga_memory_size);  // ever under a ball
  // The frame the show's pictures are made from, as the display shows it.
  std::vector<uint8_t> showcase = std::vector<uint8_t>(vga_memory_size);
  std::vector<uint8_t> showcase_colours = std::vector<uint8_t>(vga_colour_table_size);
};

void look_at_frame(const uint8_t* memory, const uint8_t* colours, walk_figures& figures) {
  for (int at = 0; at < vga_memory_size; ++at) {
    if (!is_ball(memory[at])) continue;
    figures.covered[at] = true;
    int x = at % vga_columns, y = at / vga_columns;
    const int around[][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (auto [nx, ny] : around) {
      if (nx < 0 || ny < 0 || nx >= vga_columns || ny >= vga_rows) continue;
      int next = memory[ny * vga_columns + nx];
      if (!is_ink(next)) continue;
      ++figures.contacts;
      if (std::fabs(luminance(colours, memory[at]) - luminance(colours, next)) < 6.0)
        ++figures.faint;
    }
  }
}

struct show_ended {};

// The show's state lives for one run, so the walk runs once for every test.
const walk_figures& one_walk() {
  static walk_figures figures;
  static bool walked = false;
  if (walked) return figures;
  walked = true;
  // The closing's console lines would land in the test's own output.
  std::fflush(stdout);
  int test_output = dup(1), nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, 1);
  headless_on_retrace([](long n, const uint8_t* memory, const uint8_t* colours) {
    if (n > static_retraces && n <= static_retraces + first_walk_retraces)
      look_at_frame(memory, colours, figures);
    if (n == SHOWCASE_RETRACE) {
      figures.showcase.assign(memory, memory + vga_memory_size);
      figures.showcase_colours.assign(colours, colours + vga_colour_table_size);
    }
  });
  headless_on_exit([](int) { throw show_ended{}; });
  headless_schedule_key(static_retraces + first_walk_retraces);
  try {
    intro_main();
  } catch (const show_ended&) {}
  std::fflush(stdout);
  dup2(test_output, 1);
  close(test_output);
  close(nowhere);
  return figures;
}

// Where a ball's rim meets the lettering at nearly its own brightness, the
// ball melts into the letters instead of passing in front of them.
TEST(TitleOnScreen, BallsStandApartFromTheLettering) {
  const walk_figures& figures = one_walk();
  ASSERT_GT(figures.contacts, 10000) << "the balls hardly meet the lettering";
  double share = double(figures.faint) / double(figures.contacts);
  std::fprintf(stderr, "faint contacts: %ld of %ld, %.1f %%\n", figures.faint, figures.contacts,
               100 * share);
  EXPECT_LT(share, 0.25);
}

// A glint is a white point with single-pixel rays over black; the one with
// the longest ray is the picture's great glint, which a ball passing over
// would put out.
TEST(TitleOnScreen, NoBallCrossesTheGreatGlint) {
  const uint8_t* pixels = picture_block + picture_palette_size;
  auto at = [&](int x, int y) {
    return x < 0 || y < 0 || x >= vga_columns || y >= vga_rows ? background
                                                               : pixels[y * vga_columns + x];
  };
  int best_x = -1, best_y = -1, best_ray = 0;
  for (int y = 0; y < vga_rows; ++y)
    for (int x = 0; x < vga_columns; ++x) {
      if (at(x, y) != white) continue;
      int ray = 0;
      while (is_ink(at(x, y - ray - 1)) && at(x - 1, y - ray - 1) == background &&
             at(x + 1, y - ray - 1) == background)
        ++ray;
      if (ray > best_ray) best_x = x, best_y = y, best_ray = ray;
    }
  ASSERT_GE(best_ray, 6) << "no glint with a long ray";
  const walk_figures& figures = one_walk();
  long crossed = 0;
  for (int y = best_y - best_ray; y <= best_y + best_ray; ++y) {
    for (int x = best_x - best_ray; x <= best_x + best_ray; ++x) {
      if (x >= 0 && y >= 0 && x < vga_columns && y < vga_rows)
        crossed += figures.covered[y * vga_columns + x];
    }
  }
  EXPECT_EQ(crossed, 0) << "pixels around the glint at (" << best_x << ", " << best_y
                        << ") that a ball covers";
}
// The frame that stands for the show in its preview and screenshot carries
// its message line whole, at full brightness, and no ball hides any of the
// lettering or the number.
TEST(TitleOnScreen, ShowcaseFrameShowsItsLineWholeAndEveryLetter) {
  const walk_figures& figures = one_walk();
  const uint8_t* pixels = picture_block + picture_palette_size;
  int lit = 0, dim = 0;
  for (int y = band_top; y < band_top + glyph_height; ++y)
    for (int x = 0; x < vga_columns; ++x) {
      int index = figures.showcase[y * vga_columns + x];
      if (is_ball(index)) continue;
      const uint8_t* rgb = &figures.showcase_colours[3 * index];
      bool white = rgb[0] == 63 && rgb[1] == 63 && rgb[2] == 63;
      lit += white;
      dim += !white && (rgb[0] || rgb[1] || rgb[2]);
    }
  EXPECT_GT(lit, 0) << "no line in the band at retrace " << SHOWCASE_RETRACE;
  EXPECT_EQ(dim, 0) << "band pixels part of the way through a cross-fade";
  long hidden = 0;
  for (int at = 0; at < vga_memory_size; ++at)
    hidden += is_ball(figures.showcase[at]) && is_ink(pixels[at]);
  EXPECT_EQ(hidden, 0) << "pixels of the lettering under a ball at retrace " << SHOWCASE_RETRACE;
}
}  // namespace
