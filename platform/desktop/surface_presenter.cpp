#include <SDL.h>

#include <vector>

#include "desktop.h"
#include "drawing_budget.h"
#include "frame_changes.h"
#include "letterbox.h"
#include "presenter.h"
#include "retrace_clock.h"
#include "sharp_scaler.h"

namespace {
SDL_Window* window = nullptr;
sharp_scaler scaler;
SDL_Surface* staging = nullptr;  // only for windows whose pixels are not 32-bit RGB

// What the window's pixels hold, so that only what changed is drawn again.
// After a resize or an expose, or when drawing failed, everything is.
shown_frame shown;
SDL_Surface* drawn_on = nullptr;
int drawn_width = 0, drawn_height = 0;
bool redraw_all = true;

// Drawing a whole picture may take this share of a refresh; the show's own
// work and the display server need the rest.
constexpr int drawing_percent = 60;
drawing_budget budget = drawing_budget_of(refresh_offset_ns(1), drawing_percent);

bool takes_scaled_pixels(const SDL_Surface* surface) {
  Uint32 format = surface->format->format;
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// Black all around the picture: bars at two sides, or at all four where the
// picture is drawn smaller than the window.
void fill_bars(SDL_Surface* surface, const picture_rect& place) {
  int right = place.x + place.width, bottom = place.y + place.height;
  SDL_Rect bars[4] = {{0, 0, surface->w, place.y},
                      {0, bottom, surface->w, surface->h - bottom},
                      {0, place.y, place.x, place.height},
                      {right, place.y, surface->w - right, place.height}};
  SDL_FillRects(surface, bars, 4, SDL_MapRGB(surface->format, 0, 0, 0));
}

bool scale_into(SDL_Surface* surface, int x, int y, const uint8_t* memory,
                const uint32_t colours[256], const uint8_t* changed_rows) {
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  auto* pixels = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
  sharp_scale(scaler, memory, colours, pixels, surface->pitch, changed_rows);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

// The bands of output rows that the changed picture rows are drawn into, in window coordinates.
std::vector<SDL_Rect> changed_bands(const picture_rect& place, const uint8_t* changed_rows) {
  std::vector<SDL_Rect> bands;
  for (int y = 0; y < place.height; ++y) {
    if (!sharp_scale_writes_row(scaler, y, changed_rows)) continue;
    if (!bands.empty() && bands.back().y + bands.back().h == place.y + y)
      ++bands.back().h;
    else
      bands.push_back({place.x, place.y + y, place.width, 1});
  }
  return bands;
}

bool scale_through_staging(SDL_Surface* surface, const picture_rect& place,
                           const uint8_t* memory, const uint32_t colours[256],
                           const std::vector<SDL_Rect>& bands) {
  if (!staging || staging->w != place.width || staging->h != place.height) {
    if (staging) SDL_FreeSurface(staging);
    staging = SDL_CreateRGBSurfaceWithFormat(0, place.width, place.height, 32, SDL_PIXELFORMAT_RGB888);
    if (!staging) return false;
  }
  if (!scale_into(staging, 0, 0, memory, colours, nullptr)) return false;
  for (SDL_Rect band : bands) {
    SDL_Rect from{0, band.y - place.y, band.w, band.h};
    SDL_BlitSurface(staging, &from, surface, &band);
  }
  return true;
}
}  // namespace

bool surface_presenter_start(SDL_Window* shown_in) {
  window = shown_in;
  redraw_all = true;
  return SDL_GetWindowSurface(window) != nullptr;
}

void surface_presenter_stop() {
  if (staging) SDL_FreeSurface(staging);
  staging = nullptr;
  scaler = {};
  drawn_on = nullptr;
  redraw_all = true;
  window = nullptr;
}

void surface_presenter_redraw_all() { redraw_all = true; }

void surface_presenter_show(const uint8_t* memory, const uint32_t colours[256]) {
  if (!window) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // a new one after each resize
  if (!surface) return;
  if (surface != drawn_on || surface->w != drawn_width || surface->h != drawn_height)
    redraw_all = true;
  picture_rect place = place_within_budget(budget, surface->w, surface->h);
  if (scaler.width != place.width || scaler.height != place.height) {
    scaler = sharp_scaler_for(place.width, place.height);
    redraw_all = true;
  }
  if (redraw_all) forget_shown_frame(shown);
  uint8_t changed_rows[200];
  // Nothing changed: the window still shows this picture.
  if (!note_shown_frame(shown, memory, colours, changed_rows)) return;

  int64_t started = monotonic_now_ns();
  bool whole = redraw_all;
  std::vector<SDL_Rect> bands = changed_bands(place, whole ? nullptr : changed_rows);
  bool drawn;
  if (takes_scaled_pixels(surface)) {
    drawn = scale_into(surface, place.x, place.y, memory, colours, whole ? nullptr : changed_rows);
  } else {
    drawn = scale_through_staging(surface, place, memory, colours, bands);
  }
  if (!drawn) return;  // everything again next time
  redraw_all = false;
  if (whole && (place.width != surface->w || place.height != surface->h)) fill_bars(surface, place);
  drawn_on = surface;
  drawn_width = surface->w;
  drawn_height = surface->h;
  if (whole)
    SDL_UpdateWindowSurface(window);
  else
    SDL_UpdateWindowSurfaceRects(window, bands.data(), static_cast<int>(bands.size()));
  int64_t pixels = 0;
  for (const SDL_Rect& band : bands) pixels += int64_t{band.w} * band.h;
  int64_t area = int64_t{place.width} * place.height;
  if (note_drawing(budget, pixels, area, monotonic_now_ns() - started)) redraw_all = true;
}
