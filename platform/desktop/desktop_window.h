#pragma once
// For measurements that need the same window on every machine: the size, in
// screen points, at which the next window opens instead of the one chosen to
// suit the display. 0 x 0 goes back to that choice.
void desktop_set_initial_window_size(int width, int height);
