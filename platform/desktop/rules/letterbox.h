#pragma once
// Where the 320x200 picture goes in a window: at 4:3, as large as fits,
// centred, with black bars on the sides that are left over.
#include "platform/vga.h"

// The picture's height when its width is shown at 4:3: 240 rows.
inline constexpr int vga_rows_at_4_3 = vga_columns * 3 / 4;

struct picture_rect {
  int x, y, width, height;
};

picture_rect letterbox_in(int output_width, int output_height);

// Whole factors by which the 320x200 picture is first enlarged with sharp
// pixels, so that the smooth scaling that follows only ever blends the
// seams between pixels and never makes some of them wider than others.
struct prescale {
  int horizontal, vertical;
};

prescale prescale_for(const picture_rect& picture);

// True when the prescaled picture is already exactly the size shown.
bool prescale_is_exact(const picture_rect& picture, const prescale& factors);

// The whole multiple of 320x240 at which a window starts on a display whose
// usable area is this large: the largest that leaves a margin around it,
// but at least 640x480 when that fits at all.
int comfortable_window_multiple(int usable_width, int usable_height);
