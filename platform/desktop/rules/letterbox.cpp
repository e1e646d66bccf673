/*
 * Fits a 4:3 rectangle into an output and derives whole enlargement factors from its size. For
 * 1920x1080 the picture is 1440x1080 at x 240, and the factors are 4 across and 5 down, which is
 * not exact because 4 x 320 is 1280.
 */
#include "platform/desktop/rules/letterbox.h"

#include <algorithm>

picture_rect letterbox_in(int output_width, int output_height) {
  // An output of zero size counts as one pixel, so the result is never empty.
  output_width = std::max(output_width, 1);
  output_height = std::max(output_height, 1);
  // Compare 4:3 against the output's own shape in whole numbers.
  int width = output_width;
  int height = output_height;
  if (output_width * 3 > output_height * 4)
    width = std::max(1, (output_height * 4 + 1) / 3);
  else
    height = std::max(1, (output_width * 3 + 2) / 4);
  width = std::min(width, output_width);
  height = std::min(height, output_height);
  return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}

prescale prescale_for(const picture_rect& picture) {
  return {std::max(1, picture.width / vga_columns), std::max(1, picture.height / vga_rows)};
}

bool prescale_is_exact(const picture_rect& picture, const prescale& factors) {
  return picture.width == vga_columns * factors.horizontal &&
         picture.height == vga_rows * factors.vertical;
}

int comfortable_window_multiple(int usable_width, int usable_height) {
  constexpr int margin_percent = 10;
  int room_width = usable_width * (100 - margin_percent) / 100;
  int room_height = usable_height * (100 - margin_percent) / 100;
  // For 1920x1080 the room is 1728x972, which allows 5 across but 4 down, so 4.
  int multiple = std::min(room_width / vga_columns, room_height / vga_rows_at_4_3);
  if (multiple < 2 && usable_width >= 640 && usable_height >= 480) multiple = 2;
  return std::max(multiple, 1);
}
