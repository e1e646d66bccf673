#include "platform/desktop/rules/drawing_budget.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// Only drawings of at least this share of the picture tell its cost: a few
// changed rows cost mostly what every drawing costs.
constexpr int64_t telling_share = 2;  // one half
// Aim below the budget, so that the next measurement does not just miss it again.
constexpr double aim = 0.8;
// Never smaller than the usual smallest window's picture.
constexpr int smallest_width = 640;
constexpr int smallest_height = 480;
}  // namespace

drawing_budget drawing_budget_of(int64_t refresh_ns, int percent) {
  drawing_budget budget;
  budget.budget_ns = refresh_ns * percent / 100;
  return budget;
}

bool note_drawing(drawing_budget& budget, int64_t pixels, int64_t picture_area,
                  int64_t elapsed_ns) {
  if (pixels <= 0 || pixels * telling_share < picture_area) return false;
  int64_t per_pixel_ns = std::max<int64_t>(1, elapsed_ns * 1024 / pixels);  // in 1/1024 ns
  budget.recent_ns_per_pixel[budget.recent_count++ % 3] = per_pixel_ns;
  if (budget.recent_count < 3) return false;
  int64_t quickest = *std::min_element(std::begin(budget.recent_ns_per_pixel),
                                       std::end(budget.recent_ns_per_pixel));
  int64_t affordable = static_cast<int64_t>(budget.budget_ns * 1024 * aim / quickest);
  affordable = std::max<int64_t>(affordable, int64_t{smallest_width} * smallest_height);
  if (affordable >= picture_area) return false;
  budget.largest_area = affordable;
  budget.recent_count = 0;  // the smaller picture is measured afresh
  return true;
}

picture_rect place_within_budget(const drawing_budget& budget, int output_width,
                                 int output_height) {
  picture_rect place = letterbox_in(output_width, output_height);
  int64_t area = int64_t{place.width} * place.height;
  if (budget.largest_area == 0 || area <= budget.largest_area) return place;
  double shrink = std::sqrt(static_cast<double>(budget.largest_area) / static_cast<double>(area));
  int width = std::max(1, static_cast<int>(place.width * shrink));
  int height = std::max(1, static_cast<int>(place.height * shrink));
  picture_rect smaller = letterbox_in(width, height);
  return {place.x + (place.width - smaller.width) / 2,
          place.y + (place.height - smaller.height) / 2, smaller.width, smaller.height};
}
