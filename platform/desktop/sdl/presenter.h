#pragma once
// Draws the graphics memory into the window through a renderer, for a GPU,
// which does the scaling: at 4:3, letterboxed in black, with sharp pixels at
// any size. Each false return leaves SDL's error set.
#include <SDL.h>

#include <cstdint>

bool renderer_presenter_start(SDL_Renderer* renderer);
void renderer_presenter_stop();
void renderer_presenter_show(const uint8_t* memory, const uint32_t colours[256]);
