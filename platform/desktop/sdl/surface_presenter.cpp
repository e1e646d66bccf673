#include "platform/desktop/sdl/surface_presenter.h"

#include <SDL.h>

#include <vector>

#include "platform/desktop/rules/drawing_budget.h"
#include "platform/desktop/rules/frame_changes.h"
#include "platform/desktop/rules/letterbox.h"
#include "platform/desktop/rules/monotonic_clock.h"
#include "platform/desktop/rules/retrace_clock.h"
#include "platform/desktop/rules/sharp_scaler.h"
#include "platform/vga.h"

namespace {
// Drawing a whole picture may take this share of a refresh; the show's own
// work and the display server need the rest.
constexpr int drawing_percent = 60;

// The window drawn into, the scaling, and what the window's pixels hold, so that
// only what changed is drawn again. After a resize or an expose, or when drawing
// failed, everything is.
struct surface_presenter_state {
  SDL_Window* window = nullptr;
  sharp_scaler scaler;
  SDL_Surface* staging = nullptr;  // only for windows whose pixels are not 32-bit RGB
  window_pixels pixels;
  SDL_Surface* drawn_on = nullptr;
  int drawn_width = 0, drawn_height = 0;
  drawing_budget budget = drawing_budget_of(refresh_offset_ns(1), drawing_percent);
};
surface_presenter_state state;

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
  auto* out = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
  sharp_scale(state.scaler, memory, colours, out, surface->pitch, changed_rows);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

// The bands of output rows that the changed picture rows are drawn into, in window coordinates.
std::vector<SDL_Rect> changed_bands(const picture_rect& place, const uint8_t* changed_rows) {
  std::vector<SDL_Rect> bands;
  for (int y = 0; y < place.height; ++y) {
    if (!sharp_scale_writes_row(state.scaler, y, changed_rows)) continue;
    if (!bands.empty() && bands.back().y + bands.back().h == place.y + y)
      ++bands.back().h;
    else
      bands.push_back({place.x, place.y + y, place.width, 1});
  }
  return bands;
}

bool scale_through_staging(SDL_Surface* surface, const picture_rect& place, const uint8_t* memory,
                           const uint32_t colours[256], const std::vector<SDL_Rect>& bands) {
  if (!state.staging || state.staging->w != place.width || state.staging->h != place.height) {
    if (state.staging) SDL_FreeSurface(state.staging);
    state.staging =
        SDL_CreateRGBSurfaceWithFormat(0, place.width, place.height, 32, SDL_PIXELFORMAT_RGB888);
    if (!state.staging) return false;
  }
  if (!scale_into(state.staging, 0, 0, memory, colours, nullptr)) return false;
  bool blitted = true;
  for (SDL_Rect band : bands) {
    SDL_Rect from{0, band.y - place.y, band.w, band.h};
    blitted &= SDL_BlitSurface(state.staging, &from, surface, &band) == 0;
  }
  return blitted;
}
}  // namespace

bool surface_presenter_start(SDL_Window* shown_in) {
  state.window = shown_in;
  state.pixels.lost = true;
  return SDL_GetWindowSurface(state.window) != nullptr;
}

void surface_presenter_stop() {
  if (state.staging) SDL_FreeSurface(state.staging);
  state.staging = nullptr;
  state.scaler = {};
  state.drawn_on = nullptr;
  state.pixels.lost = true;
  state.window = nullptr;
}

void surface_presenter_redraw_all() { state.pixels.lost = true; }

void surface_presenter_show(const uint8_t* memory, const uint32_t colours[256]) {
  if (!state.window) return;
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);  // a new one after each resize
  if (!surface) return;
  if (surface != state.drawn_on || surface->w != state.drawn_width ||
      surface->h != state.drawn_height)
    state.pixels.lost = true;
  picture_rect place = place_within_budget(state.budget, surface->w, surface->h);
  if (state.scaler.width != place.width || state.scaler.height != place.height) {
    state.scaler = sharp_scaler_for(place.width, place.height);
    state.pixels.lost = true;
  }
  uint8_t changed_rows[vga_rows];
  bool whole;
  // Nothing changed: the window still shows this picture.
  if (!window_rows_to_draw(state.pixels, memory, colours, changed_rows, whole)) return;

  int64_t started = monotonic_now_ns();
  std::vector<SDL_Rect> bands = changed_bands(place, whole ? nullptr : changed_rows);
  bool drawn;
  if (takes_scaled_pixels(surface)) {
    drawn = scale_into(surface, place.x, place.y, memory, colours, whole ? nullptr : changed_rows);
  } else {
    drawn = scale_through_staging(surface, place, memory, colours, bands);
  }
  if (drawn && whole && (place.width != surface->w || place.height != surface->h))
    fill_bars(surface, place);
  // Rows that never reached the screen are as good as not drawn.
  if (drawn && whole)
    drawn = SDL_UpdateWindowSurface(state.window) == 0;
  else if (drawn)
    drawn = SDL_UpdateWindowSurfaceRects(state.window, bands.data(),
                                         static_cast<int>(bands.size())) == 0;
  note_window_drawn(state.pixels, drawn);
  if (!drawn) return;  // everything again next time
  state.drawn_on = surface;
  state.drawn_width = surface->w;
  state.drawn_height = surface->h;
  int64_t pixels = 0;
  for (const SDL_Rect& band : bands) pixels += int64_t{band.w} * band.h;
  int64_t area = int64_t{place.width} * place.height;
  if (note_drawing(state.budget, pixels, area, monotonic_now_ns() - started))
    state.pixels.lost = true;
}
