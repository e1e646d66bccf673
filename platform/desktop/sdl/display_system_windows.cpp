// Windows has one display system, which SDL opens by itself; its renderer
// (Direct3D) draws on the graphics card, or on the CPU through WARP where
// there is none, at no cost worth avoiding.
#include <SDL.h>

#include <string>

#include "platform/desktop/sdl/desktop_internal.h"

void choose_video_drivers() {}

std::string why_no_display() { return SDL_GetError(); }

bool no_graphics_card() { return false; }
