#include "bench/desktop/minimal_loop.h"

#include <SDL.h>

#include <vector>

#include "platform/desktop/rules/monotonic_clock.h"
#include "platform/desktop/rules/retrace_clock.h"
#include "platform/vga.h"

bool run_minimal_present_loop(int width, int height, int frames, bool software,
                              void (*after_frame)()) {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, software ? "0" : nullptr);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* window = SDL_CreateWindow("minimal loop", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (!window) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
  SDL_Texture* texture = renderer
                             ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                 SDL_TEXTUREACCESS_STREAMING, vga_columns, vga_rows)
                             : nullptr;
  if (texture) {
    std::vector<uint32_t> grey(vga_memory_size, 0xFF808080u);
    SDL_UpdateTexture(texture, nullptr, grey.data(), vga_columns * 4);
    int64_t start = monotonic_now_ns();
    for (int frame = 0; frame < frames; ++frame) {
      sleep_until_ns(start + refresh_offset_ns(frame + 1));
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      after_frame();
    }
    SDL_DestroyTexture(texture);
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return texture != nullptr;
}
