// First cut of the desktop machine: a window that shows the graphics memory
// through the colour table, paced at the VGA refresh.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "../console.h"
#include "../heap.h"
#include "../keyboard.h"
#include "../vga.h"

uint8_t vga_memory[vga_memory_size];

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
uint32_t colours[256];
// Presses not yet read, as a count only: which key was pressed is not kept. Closing the window
// adds one too, so it ends a wait for a key.
int keys = 0;
using clock = std::chrono::steady_clock;
clock::time_point start_time;
long retraces = 0;

void open_window() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "intro: no display to show the intro on (%s)\n", SDL_GetError());
    std::exit(2);
  }
  window = SDL_CreateWindow("The Walruses BBS", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            960, 720, SDL_WINDOW_RESIZABLE);
  renderer = SDL_CreateRenderer(window, -1, 0);
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              vga_columns, vga_rows);
  start_time = clock::now();
}

void pump_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) ++keys;
    // Auto-repeat is left out, so a held key counts as a single press.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) ++keys;
  }
}

void present() {
  void* pixels;
  int pitch;
  // The lock gives write-only memory that need not hold the previous picture, so every pixel is
  // written each time.
  SDL_LockTexture(texture, nullptr, &pixels, &pitch);
  for (int y = 0; y < vga_rows; ++y) {
    // The pitch is in bytes and may exceed the 320 pixels' own 1280, so the row is found by byte
    // offset before the cast.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < vga_columns; ++x) row[x] = colours[vga_memory[y * vga_columns + x]];
  }
  SDL_UnlockTexture(texture);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}
}  // namespace

void bios_set_video_mode(int mode) {
  if (mode == 0x13 && !window) open_window();
  if (mode != 0x13 && window) {
    SDL_DestroyWindow(window);
    window = nullptr;
  }
}

void vga_load_colour_table(const uint8_t table[vga_colour_table_size]) {
  for (int e = 0; e < 256; ++e) {
    // Scales 0..63 to 0..255, rounding down: 63 gives 255 and 32 gives 129.
    auto level = [&](int c) { return static_cast<uint32_t>(table[3 * e + c] * 255 / 63); };
    colours[e] = 0xFF000000u | level(0) << 16 | level(1) << 8 | level(2);
  }
}

void vga_wait_retrace() {
  ++retraces;
  // Counted from start_time rather than from the last wake-up, so one late picture does not push
  // back the next deadlines. The first falls about 14.27 ms after the start.
  auto due = start_time + std::chrono::nanoseconds(retraces * 359200LL * 1000000000LL / 25175000LL);
  std::this_thread::sleep_until(due);
  if (window) present();
  pump_events();
}

bool bios_key_waiting() {
  pump_events();
  return keys > 0;
}

// Blocks until a press is counted, then uses it up. Events are pumped inside the loop because the
// count can only rise there, and the short delay keeps the wait from spinning.
uint16_t bios_read_key() {
  while (keys == 0) {
    SDL_Delay(5);
    pump_events();
  }
  --keys;
  return 0;
}

void console_write(const char* text) { std::fputs(text, stdout); }

void process_exit(int status) {
  std::fflush(stdout);
  SDL_Quit();
  std::exit(status);
}

void* heap_allocate(std::size_t size) { return std::malloc(size); }
