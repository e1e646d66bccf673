// Through a renderer that draws on a GPU: the picture is enlarged by whole
// factors into a texture, which is then smoothed into place.
#include "platform/desktop/sdl/presenter.h"

#include <initializer_list>

#include "platform/desktop/rules/letterbox.h"
#include "platform/vga.h"

namespace {
// The colours are opaque ARGB; textures without alpha have the same bits and
// are copied as they are, never blended.
constexpr Uint32 texel_format = SDL_PIXELFORMAT_RGB888;

// The renderer drawn through and the textures the picture passes through on the GPU.
struct renderer_presenter_state {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;    // 320x200, one texel per pixel
  SDL_Texture* prescaled = nullptr;  // the picture at whole multiples, smoothed into place
  prescale prescaled_factors{0, 0};
};
renderer_presenter_state state;

SDL_Texture* prescaled_texture(const prescale& factors) {
  if (state.prescaled && factors.horizontal == state.prescaled_factors.horizontal &&
      factors.vertical == state.prescaled_factors.vertical)
    return state.prescaled;
  if (state.prescaled) SDL_DestroyTexture(state.prescaled);
  state.prescaled =
      SDL_CreateTexture(state.renderer, texel_format, SDL_TEXTUREACCESS_TARGET,
                        vga_columns * factors.horizontal, vga_rows * factors.vertical);
  if (state.prescaled) SDL_SetTextureScaleMode(state.prescaled, SDL_ScaleModeLinear);
  state.prescaled_factors = factors;
  return state.prescaled;
}

void fill_picture(const uint8_t* memory, const uint32_t colours[256]) {
  void* pixels;
  int pitch;
  if (SDL_LockTexture(state.picture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < vga_rows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* indices = memory + y * vga_columns;
    for (int x = 0; x < vga_columns; ++x) row[x] = colours[indices[x]];
  }
  SDL_UnlockTexture(state.picture);
}

bool draw_scaled_on_gpu(const uint8_t* memory, const uint32_t colours[256], const SDL_Rect& target,
                        const prescale& factors) {
  SDL_Texture* between = prescaled_texture(factors);
  if (!between || SDL_SetRenderTarget(state.renderer, between) != 0) return false;
  fill_picture(memory, colours);
  SDL_RenderCopy(state.renderer, state.picture, nullptr, nullptr);
  SDL_SetRenderTarget(state.renderer, nullptr);
  SDL_RenderCopy(state.renderer, between, nullptr, &target);
  return true;
}

void draw(const uint8_t* memory, const uint32_t colours[256], const picture_rect& place) {
  SDL_Rect target{place.x, place.y, place.width, place.height};
  prescale factors = prescale_for(place);
  if (!prescale_is_exact(place, factors)) {
    if (draw_scaled_on_gpu(memory, colours, target, factors)) return;
  }
  // Whole factors need no smoothing; this is also what is left when the
  // renderer cannot make the textures above.
  fill_picture(memory, colours);
  SDL_RenderCopy(state.renderer, state.picture, nullptr, &target);
}
}  // namespace

bool renderer_presenter_start(SDL_Renderer* window_renderer) {
  state.renderer = window_renderer;
  state.picture = SDL_CreateTexture(state.renderer, texel_format, SDL_TEXTUREACCESS_STREAMING,
                                    vga_columns, vga_rows);
  if (!state.picture) return false;
  SDL_SetTextureScaleMode(state.picture, SDL_ScaleModeNearest);
  return true;
}

void renderer_presenter_stop() {
  for (SDL_Texture* texture : {state.prescaled, state.picture})
    if (texture) SDL_DestroyTexture(texture);
  state.prescaled = state.picture = nullptr;
  state.prescaled_factors = {0, 0};
  state.renderer = nullptr;
}

void renderer_presenter_show(const uint8_t* memory, const uint32_t colours[256]) {
  if (!state.renderer) return;
  int width, height;
  SDL_GetRendererOutputSize(state.renderer, &width, &height);
  picture_rect place = letterbox_in(width, height);
  if (place.width != width || place.height != height) {
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
  }
  draw(memory, colours, place);
  SDL_RenderPresent(state.renderer);
}
