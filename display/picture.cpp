#include "picture.h"

#include "assets/picture.h"
#include "screen.h"

void show_picture() {
  // TODO: copy the palette, upload it, then draw every pixel through put_pixel.
}
