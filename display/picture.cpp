#include "display/picture.h"

#include <cstring>

#include "assets/picture_block.h"
#include "display/screen.h"

void show_picture() {
  std::memcpy(palette, picture_block, picture_palette_size);
  // The colours go up first, so the picture builds up in its own colours.
  upload_palette();
  const uint8_t* pixel = picture_block + picture_palette_size;
  for (int16_t y = 0; y < screen_height; ++y)
    for (int16_t x = 0; x < screen_width; ++x) put_pixel(*pixel++, x, y);
}
