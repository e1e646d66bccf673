#include "converters/picture_converter/title_facts.h"

#include <algorithm>

#include "platform/vga.h"

namespace {
enum class rows_hold {
  background,
  lettering,
  frame
};  // frame: art or background, as the artist likes

struct row_range {
  int first, last;
  rows_hold holds;
  const char* role;
};

const row_range layout[] = {
    {0, 6, rows_hold::background, "the margin above the board's name"},
    {7, 76, rows_hold::lettering, "the board's name"},
    {77, 87, rows_hold::frame, "the band's upper frame"},
    {88, 103, rows_hold::background,
     "the message band, which the show clears and writes its lines into"},
    {104, 116, rows_hold::frame, "the band's lower frame"},
    {board_top, board_bottom, rows_hold::lettering, "the letters BBS"},
    {board_bottom + 1, number_top - 1, rows_hold::background, "the gap above the dial-in number"},
    {number_top, number_top + number_rows - 1, rows_hold::background,
     "the dial-in number, which the build draws from the number's glyphs"},
    {178, 180, rows_hold::background, "the gap above the operators' line"},
    {181, 197, rows_hold::lettering, "the line naming the board's operators"},
    {198, 199, rows_hold::background, "the margin below the operators' line"},
};

std::string entry_text(const indexed_image& image, int e) {
  return "(" + std::to_string(image.palette[3 * e]) + ", " +
         std::to_string(image.palette[3 * e + 1]) + ", " +
         std::to_string(image.palette[3 * e + 2]) + ")";
}

std::string range_text(const row_range& range) {
  return "rows " + std::to_string(range.first) + "-" + std::to_string(range.last);
}

bool allowed(uint8_t index) {
  return std::find(std::begin(title_indices), std::end(title_indices), index) !=
         std::end(title_indices);
}

std::string pixel_text(int x, int y, uint8_t index) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is index " +
         std::to_string(index);
}

bool check_index(const std::string& name, int x, int y, uint8_t index, std::string& error) {
  if (index <= 3) {
    error =
        name + ": " + pixel_text(x, y, index) + ", but indices 0-3 are the message lines' colours";
    return false;
  }
  if (index >= 15 && index <= 22) {
    error = name + ": " + pixel_text(x, y, index) + ", but indices 15-22 are the balls' shades";
    return false;
  }
  if (!allowed(index)) {
    error = name + ": " + pixel_text(x, y, index) +
            ", but the picture uses only 32 (background) and 47, 54, 62, 102, 134 (lettering)";
    return false;
  }
  return true;
}

bool check_rows(const indexed_image& image, const row_range& range, const std::string& name,
                std::string& error) {
  bool any_lettering = false;
  for (int y = range.first; y <= range.last; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t index = image.pixels[y * image.width + x];
      if (index == background_index) continue;
      any_lettering = true;
      if (range.holds == rows_hold::background) {
        error = name + ": " + pixel_text(x, y, index) + ", but " + range_text(range) +
                " must hold only the background index 32 (" + range.role + ")";
        return false;
      }
    }
  }
  if (range.holds == rows_hold::lettering && !any_lettering) {
    error = name + ": " + range_text(range) + " hold only background, but carry " + range.role;
    return false;
  }
  return true;
}
}  // namespace

int six_bit_level(uint8_t component) {
  int level = (component * 63 + 127) / 255;
  return vga_eight_bit_level(static_cast<uint8_t>(level)) == component ? level : -1;
}

bool check_title_palette(const indexed_image& image, const std::string& name, std::string& error) {
  if (image.width != title_width || image.height != title_height) {
    error = name + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
            ", expected 320x200";
    return false;
  }
  if (image.palette.size() != 768) {
    error = name + " has a palette of " + std::to_string(image.palette.size() / 3) +
            " entries, expected all 256 (save it without trimming or reordering the palette)";
    return false;
  }
  static const char* component_names[] = {"red", "green", "blue"};
  for (int e = 0; e < 256; ++e) {
    for (int c = 0; c < 3; ++c) {
      uint8_t component = image.palette[3 * e + c];
      if (six_bit_level(component) < 0) {
        int near = (component * 63 + 127) / 255;
        error = name + ": palette entry " + std::to_string(e) + " has " + component_names[c] + " " +
                std::to_string(component) +
                ", which is no 6-bit level (a level v in 0-63 is stored as v*255/63 "
                "rounded; the nearest is " +
                std::to_string(vga_eight_bit_level(static_cast<uint8_t>(near))) + ")";
        return false;
      }
    }
    bool black =
        image.palette[3 * e] == 0 && image.palette[3 * e + 1] == 0 && image.palette[3 * e + 2] == 0;
    if (e <= 32 && !black) {
      error = name + ": palette entry " + std::to_string(e) + " is " + entry_text(image, e) +
              ", but entries 0-32 must be black";
      return false;
    }
    if (e > 32 && black) {
      error = name + ": palette entry " + std::to_string(e) +
              " is black, but entries 33-255 must hold colours";
      return false;
    }
  }
  return true;
}

bool check_title_pixels(const indexed_image& image, const std::string& name, std::string& error) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (!check_index(name, x, y, image.pixels[y * image.width + x], error)) return false;
  for (const row_range& range : layout)
    if (!check_rows(image, range, name, error)) return false;
  return true;
}

int board_width(const indexed_image& image) {
  int left = image.width, right = -1;
  for (int y = board_top; y <= board_bottom; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.pixels[y * image.width + x] != background_index) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right < 0 ? 0 : right - left + 1;
}

bool check_all_indices_used(const indexed_image& image, const std::string& name,
                            std::string& error) {
  for (uint8_t index : title_indices) {
    if (std::find(image.pixels.begin(), image.pixels.end(), index) == image.pixels.end()) {
      error = name + ": index " + std::to_string(index) +
              " is not used, but the picture uses each of 32, 47, 54, 62, 102 and 134";
      return false;
    }
  }
  return true;
}
