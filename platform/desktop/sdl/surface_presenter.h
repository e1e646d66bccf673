#pragma once
// Draws the graphics memory straight into the window's own pixels, scaled on
// the CPU, where drawing happens on the CPU anyway: one pass, and nothing
// copied twice. At 4:3, letterboxed in black, with sharp pixels at any size.
// Each false return leaves SDL's error set.
#include <SDL.h>

#include <cstdint>

bool surface_presenter_start(SDL_Window* window);
void surface_presenter_stop();
// Draws only what changed since the last show, and nothing when nothing did.
void surface_presenter_show(const uint8_t* memory, const uint32_t colours[256]);
// The window's pixels were lost or resized: the next show draws them all.
void surface_presenter_redraw_all();
