#pragma once
// How large the picture may be drawn where drawing happens on the CPU: on a
// very large window a refresh that changes the whole picture (the static, a
// fade) would take longer to draw and send than the refresh lasts, and the
// show would slow down with it. The time each large drawing takes per pixel
// is watched, and once even the quickest of the last few is too slow, the
// picture is drawn smaller, centred, so that a refresh keeps its time.
#include <cstdint>

#include "platform/desktop/rules/letterbox.h"

struct drawing_budget {
  int64_t budget_ns;         // what drawing one whole picture may take
  int64_t largest_area = 0;  // pixels the picture may cover; 0: as large as it fits
  int64_t recent_ns_per_pixel[3] = {0, 0, 0};  // of the last large drawings; 0: none yet
  int recent_count = 0;
};

// A budget of this share of a refresh, in percent.
drawing_budget drawing_budget_of(int64_t refresh_ns, int percent);

// A drawing of `pixels` pixels of a picture of `picture_area` took this long.
// True when the picture is to be drawn smaller from now on.
bool note_drawing(drawing_budget& budget, int64_t pixels, int64_t picture_area, int64_t elapsed_ns);

// The place of the picture in a window of this size, within the budget: the
// letterboxed place, or a smaller one of the same shape at its centre.
picture_rect place_within_budget(const drawing_budget& budget, int output_width, int output_height);
