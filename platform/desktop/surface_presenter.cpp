#include <SDL.h>

#include "letterbox.h"
#include "presenter.h"
#include "sharp_scaler.h"

namespace {
SDL_Window* window = nullptr;
sharp_scaler scaler;
SDL_Surface* staging = nullptr;  // only for windows whose pixels are not 32-bit RGB

bool takes_scaled_pixels(const SDL_Surface* surface) {
  Uint32 format = surface->format->format;
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

void fill_bars(SDL_Surface* surface, const picture_rect& place) {
  SDL_Rect bars[2];
  if (place.width < surface->w) {
    bars[0] = {0, 0, place.x, surface->h};
    bars[1] = {place.x + place.width, 0, surface->w - place.x - place.width, surface->h};
  } else {
    bars[0] = {0, 0, surface->w, place.y};
    bars[1] = {0, place.y + place.height, surface->w, surface->h - place.y - place.height};
  }
  SDL_FillRects(surface, bars, 2, SDL_MapRGB(surface->format, 0, 0, 0));
}

void scale_into(SDL_Surface* surface, int x, int y, const uint8_t* memory,
                const uint32_t colours[256]) {
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* pixels = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
  sharp_scale(scaler, memory, colours, pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void scale_through_staging(SDL_Surface* surface, const picture_rect& place,
                           const uint8_t* memory, const uint32_t colours[256]) {
  if (!staging || staging->w != place.width || staging->h != place.height) {
    if (staging) SDL_FreeSurface(staging);
    staging = SDL_CreateRGBSurfaceWithFormat(0, place.width, place.height, 32, SDL_PIXELFORMAT_RGB888);
    if (!staging) return;
  }
  scale_into(staging, 0, 0, memory, colours);
  SDL_Rect target{place.x, place.y, place.width, place.height};
  SDL_BlitSurface(staging, nullptr, surface, &target);
}
}  // namespace

bool surface_presenter_start(SDL_Window* shown_in) {
  window = shown_in;
  return SDL_GetWindowSurface(window) != nullptr;
}

void surface_presenter_stop() {
  if (staging) SDL_FreeSurface(staging);
  staging = nullptr;
  scaler = {};
  window = nullptr;
}

void surface_presenter_show(const uint8_t* memory, const uint32_t colours[256]) {
  if (!window) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // a new one after each resize
  if (!surface) return;
  picture_rect place = letterbox_in(surface->w, surface->h);
  if (scaler.width != place.width || scaler.height != place.height)
    scaler = sharp_scaler_for(place.width, place.height);
  if (place.width != surface->w || place.height != surface->h) fill_bars(surface, place);
  if (takes_scaled_pixels(surface))
    scale_into(surface, place.x, place.y, memory, colours);
  else
    scale_through_staging(surface, place, memory, colours);
  SDL_UpdateWindowSurface(window);
}
