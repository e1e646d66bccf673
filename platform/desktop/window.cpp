// The window: the graphics memory through the colour table, at 4:3, sharp,
// letterboxed in black, resizable, with Alt+Enter for full screen.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "../vga.h"
#include "desktop.h"
#include "letterbox.h"
#include "window_size.h"

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;     // 320x200, filled from the graphics memory
SDL_Texture* prescaled = nullptr;   // the picture enlarged by whole factors
prescale prescaled_factors{0, 0};
int requested_width = 0;
int requested_height = 0;

constexpr const char* no_display_advice =
    " \xe2\x80\x94 run it on a desktop, or record the show with intro-record\n";

bool no_display(const char* what, const char* reason) {
  std::fprintf(stderr, "intro: %s (%s)%s", what, reason, no_display_advice);
  return false;
}

bool display_variables_unset() {
  auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  return unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}

void initial_size(int& width, int& height) {
  if (requested_width > 0 && requested_height > 0) {
    width = requested_width;
    height = requested_height;
    return;
  }
  SDL_Rect usable{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  int multiple = comfortable_window_multiple(usable.w, usable.h);
  width = 320 * multiple;
  height = 240 * multiple;
}

bool create_window_and_renderer() {
  int width, height;
  initial_size(width, height);
  window = SDL_CreateWindow("The Walruses BBS", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return no_display("cannot open a window", SDL_GetError());
  SDL_SetWindowMinimumSize(window, 320, 240);
  // No vsync: the refresh rate is the VGA's, kept by the retrace wait, not the monitor's.
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) return no_display("cannot draw in a window", SDL_GetError());
  picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              vga_columns, vga_rows);
  if (!picture) return no_display("cannot draw in a window", SDL_GetError());
  SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  return true;
}

// The intermediate texture for these factors, made when they change; null
// where the renderer cannot draw into textures.
SDL_Texture* prescaled_texture(const prescale& factors) {
  if (factors.horizontal == prescaled_factors.horizontal &&
      factors.vertical == prescaled_factors.vertical)
    return prescaled;
  if (prescaled) SDL_DestroyTexture(prescaled);
  prescaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                vga_columns * factors.horizontal, vga_rows * factors.vertical);
  if (prescaled) SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
  prescaled_factors = factors;
  return prescaled;
}

void fill_picture(const uint8_t* memory, const uint32_t colours[256]) {
  void* pixels;
  int pitch;
  if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < vga_rows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* indices = memory + y * vga_columns;
    for (int x = 0; x < vga_columns; ++x) row[x] = colours[indices[x]];
  }
  SDL_UnlockTexture(picture);
}

void draw_picture(const picture_rect& place) {
  SDL_Rect target{place.x, place.y, place.width, place.height};
  prescale factors = prescale_for(place);
  SDL_Texture* between = prescale_is_exact(place, factors) ? nullptr : prescaled_texture(factors);
  if (between && SDL_SetRenderTarget(renderer, between) == 0) {
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, between, nullptr, &target);
  } else {
    SDL_RenderCopy(renderer, picture, nullptr, &target);
  }
}
}  // namespace

void desktop_set_initial_window_size(int width, int height) {
  requested_width = width;
  requested_height = height;
}

bool window_open() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (display_variables_unset()) return no_display("no display found", "DISPLAY is not set");
    return no_display("no display found", SDL_GetError());
  }
  if (!create_window_and_renderer()) return false;
  SDL_StopTextInput();
  return true;
}

void window_close() {
  if (prescaled) SDL_DestroyTexture(prescaled);
  if (picture) SDL_DestroyTexture(picture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  prescaled = picture = nullptr;
  prescaled_factors = {0, 0};
  renderer = nullptr;
  window = nullptr;
}

bool window_is_open() { return window != nullptr; }

void window_show(const uint8_t* memory, const uint32_t colours[256]) {
  if (!window) return;
  fill_picture(memory, colours);
  int width, height;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  picture_rect place = letterbox_in(width, height);
  if (place.width != width || place.height != height) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  draw_picture(place);
  SDL_RenderPresent(renderer);
}

void window_toggle_fullscreen() {
  if (!window) return;
  bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}
