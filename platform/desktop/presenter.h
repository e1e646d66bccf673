#pragma once
// Draws the graphics memory into a window's renderer: at 4:3, letterboxed,
// with sharp pixels at any size.
#include <SDL.h>

#include <cstdint>

bool presenter_start(SDL_Renderer* renderer);  // false, with SDL's error set, on failure
void presenter_stop();
void presenter_show(const uint8_t* memory, const uint32_t colours[256]);
