#pragma once
// The least a program can do to show a 320x200 picture at the refresh rate:
// one window of this size, one unchanging texture, one copy and present per
// refresh, paced as a bare loop paces itself: it sleeps until the end of
// the next refresh from its start, and straight on when that has passed, so
// no refresh is lost however late it wakes. It calls `after_frame` after
// every present. With `software`, SDL's own software renderer draws and writes
// straight to the display server. False when no window can be opened.
bool run_minimal_present_loop(int width, int height, int frames, bool software,
                              void (*after_frame)());
