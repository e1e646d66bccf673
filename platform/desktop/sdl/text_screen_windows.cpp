// The PC's text screen in the window: 80 x 25 cells of 9 x 16 dots, light
// grey on black, shown at 4:3 as a monitor showed it. The characters are
// drawn in Windows' own OEM face, the one its consoles show the PC's
// characters in, so nothing of a font is carried in the program.
#include <windows.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/rules/key_codes.h"
#include "platform/desktop/rules/letterbox.h"
#include "platform/desktop/sdl/desktop_internal.h"
#include "platform/desktop/sdl/text_screen_internal.h"
#include "platform/vga.h"

namespace {
constexpr int cell_width = 9;
constexpr int cell_height = 16;
constexpr int screen_width = vga_text_columns * cell_width;
constexpr int screen_height = vga_text_rows * cell_height;
constexpr Uint32 shown_for_ms = 10000;

std::vector<std::wstring> lines_of(const std::string& text) {
  int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  std::vector<std::wstring> lines(1);
  for (wchar_t c : wide) {
    if (c == L'\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

// The screen's dots as 0x00RRGGBB, drawn by GDI into a bitmap of its size.
std::vector<uint32_t> draw_screen(const std::string& text) {
  std::vector<uint32_t> pixels(static_cast<size_t>(screen_width) * screen_height, 0);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = screen_width;
  info.bmiHeader.biHeight = -screen_height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bitmap) {
    if (dc) DeleteDC(dc);
    return pixels;
  }
  HGDIOBJ previous_bitmap = SelectObject(dc, bitmap);
  HFONT face = CreateFontW(cell_height, 8, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, OEM_CHARSET,
                           OUT_RASTER_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                           FIXED_PITCH | FF_MODERN, L"Terminal");
  HGDIOBJ previous_face = SelectObject(dc, face ? face : GetStockObject(OEM_FIXED_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int top = metrics.tmHeight > 0 && metrics.tmHeight < cell_height
                ? (cell_height - metrics.tmHeight) / 2
                : 0;
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextColor(dc, RGB(0xaa, 0xaa, 0xaa));
  SetBkMode(dc, OPAQUE);
  std::vector<std::wstring> lines = lines_of(text);
  for (int row = 0; row < vga_text_rows && row < static_cast<int>(lines.size()); ++row)
    for (int column = 0; column < vga_text_columns && column < static_cast<int>(lines[row].size());
         ++column)
      ExtTextOutW(dc, column * cell_width, row * cell_height + top, 0, nullptr, &lines[row][column],
                  1, nullptr);
  GdiFlush();
  const auto* drawn = static_cast<const uint32_t*>(bits);
  pixels.assign(drawn, drawn + pixels.size());
  SelectObject(dc, previous_face);
  SelectObject(dc, previous_bitmap);
  if (face) DeleteObject(face);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

void present(SDL_Window* window, const std::vector<uint32_t>& pixels) {
  int width, height;
  SDL_GetWindowSizeInPixels(window, &width, &height);
  picture_rect place = letterbox_in(width, height);
  SDL_Rect target{place.x, place.y, place.width, place.height};
  if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STATIC, screen_width, screen_height);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture) {
      SDL_UpdateTexture(texture, nullptr, pixels.data(), screen_width * 4);
      SDL_RenderCopy(renderer, texture, nullptr, &target);
      SDL_DestroyTexture(texture);
    }
    SDL_RenderPresent(renderer);
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels.data()), screen_width, screen_height, 32, screen_width * 4,
      SDL_PIXELFORMAT_RGB888);
  if (!surface || !screen) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_BlitScaled(screen, nullptr, surface, &target);
  SDL_FreeSurface(screen);
  SDL_UpdateWindowSurface(window);
}

bool ends_the_screen(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_MOUSEBUTTONDOWN: return true;
    case SDL_KEYDOWN:
      return bios_code_for_key(event.key.keysym.scancode, event.key.keysym.sym) != 0;
    default: return false;
  }
}
}  // namespace

void text_screen_show(const std::string& text) {
  SDL_Window* window = open_window();
  if (!window) return;
  std::vector<uint32_t> pixels = draw_screen(text);
  present(window, pixels);
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEBUTTONUP);  // the key that ended the show is spent
  Uint32 until = SDL_GetTicks() + shown_for_ms;
  for (Uint32 now = SDL_GetTicks(); !SDL_TICKS_PASSED(now, until); now = SDL_GetTicks()) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, static_cast<int>(until - now))) continue;
    if (ends_the_screen(event)) return;
    if (event.type == SDL_WINDOWEVENT) present(window, pixels);
  }
}
