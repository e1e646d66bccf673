// The window: resizable, sized to suit the display, HiDPI-aware, with
// Alt+Enter for full screen.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/desktop/desktop_window.h"
#include "platform/desktop/rules/letterbox.h"
#include "platform/desktop/rules/renderer_cost.h"
#include "platform/desktop/sdl/desktop_internal.h"
#include "platform/desktop/sdl/presenter.h"
#include "platform/desktop/sdl/surface_presenter.h"

namespace {
// A renderer that takes more than this share of one core over a second of
// drawing draws on the CPU, whatever it is called: a graphics card's costs
// the show a few percent, drawing into the window's pixels under a tenth.
constexpr int renderer_cpu_percent = 30;
constexpr int64_t renderer_weighed_ns = 1000000000;

// The window, the renderer when a GPU draws and what it costs, and the size
// asked for the next window.
struct window_state {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  renderer_cost cost = renderer_cost_of(renderer_weighed_ns, renderer_cpu_percent);
  bool weighed = false;  // the user named no renderer, so its cost may decide
  int requested_width = 0;
  int requested_height = 0;
};
window_state state;

constexpr const char* no_display_advice =
    " \xe2\x80\x94 run it on a desktop, or record the show with intro-record\n";

bool no_display(const char* what, const char* reason) {
  tell_why_the_show_cannot_run(std::string("walruses-intro: ") + what + " (" + reason + ")" +
                               no_display_advice);
  return false;
}

// The line names where the display systems were looked for; SDL's own
// reason ("x11 not available") says what failed.
bool no_display_found() {
  no_display_reason why = why_no_display();
  return no_display(("no display found" + why.where).c_str(), why.reason.c_str());
}

bool opengl_rasterizes_on_cpu() {
  if (!SDL_GL_GetCurrentContext()) return false;
  using get_string = const GLubyte*(APIENTRY*)(GLenum);
  auto gl_get_string = reinterpret_cast<get_string>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = gl_get_string ? gl_get_string(GL_RENDERER) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
    if (std::strstr(reinterpret_cast<const char*>(name), software)) return true;
  return false;
}

// The renderer the user named in SDL_RENDER_DRIVER, or nullptr.
const char* chosen_renderer() {
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  return chosen && *chosen ? chosen : nullptr;
}

// SDL's own software renderer, asked for by name, draws on the CPU too.
bool software_renderer_chosen() {
  return chosen_renderer() && SDL_strcasecmp(chosen_renderer(), "software") == 0;
}

void initial_size(int& width, int& height) {
  if (state.requested_width > 0 && state.requested_height > 0) {
    width = state.requested_width;
    height = state.requested_height;
    return;
  }
  SDL_Rect usable{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  int multiple = comfortable_window_multiple(usable.w, usable.h);
  width = vga_columns * multiple;
  height = vga_rows_at_4_3 * multiple;
}

bool renderer_draws_on_gpu() {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(state.renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))
    return false;
  return !opengl_rasterizes_on_cpu();
}

bool draw_into_window_pixels() {
  if (state.renderer) SDL_DestroyRenderer(state.renderer);
  state.renderer = nullptr;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return surface_presenter_start(state.window);
}

bool create_window_and_presenter() {
  int width, height;
  initial_size(width, height);
  state.window =
      SDL_CreateWindow("The Walruses BBS", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                       height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!state.window) return no_display("cannot open a window", SDL_GetError());
  SDL_SetWindowMinimumSize(state.window, vga_columns, vga_rows_at_4_3);
  // Drawing happens on the CPU: an OpenGL that rasterizes there, or SDL's own
  // renderer, costs several times what writing straight into the window's
  // pixels, and from there to the display server, does. SDL settles how those
  // pixels are kept the first time anything takes them (its software renderer
  // does), so they are asked to be plain memory before that.
  bool cpu_only = no_graphics_card() || software_renderer_chosen();
  if (cpu_only) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // No vsync: the refresh rate is the VGA's, kept by the retrace wait, not the monitor's.
  state.renderer = cpu_only ? nullptr : SDL_CreateRenderer(state.window, -1, 0);
  state.cost = renderer_cost_of(renderer_weighed_ns, renderer_cpu_percent);
  state.weighed = !chosen_renderer();
  if (state.renderer && renderer_draws_on_gpu()) {
    if (!renderer_presenter_start(state.renderer))
      return no_display("cannot draw in a window", SDL_GetError());
    return true;
  }
  if (!draw_into_window_pixels()) return no_display("cannot draw in a window", SDL_GetError());
  return true;
}

// A renderer found to draw on the CPU after all is given up for the
// window's own pixels; where those cannot be had, it stays.
void give_up_the_renderer() {
  renderer_presenter_stop();
  if (draw_into_window_pixels()) return;
  state.renderer = SDL_CreateRenderer(state.window, -1, 0);
  if (state.renderer) renderer_presenter_start(state.renderer);
}
}  // namespace

void desktop_set_initial_window_size(int width, int height) {
  state.requested_width = width;
  state.requested_height = height;
}

bool window_open() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  choose_video_drivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return no_display_found();
  if (!create_window_and_presenter()) return false;
  SDL_StopTextInput();
  return true;
}

void window_close() {
  renderer_presenter_stop();
  surface_presenter_stop();
  if (state.renderer) SDL_DestroyRenderer(state.renderer);
  if (state.window) SDL_DestroyWindow(state.window);
  state.renderer = nullptr;
  state.window = nullptr;
}

bool window_is_open() { return state.window != nullptr; }

SDL_Window* open_window() { return state.window; }

void window_show(const uint8_t* memory, const uint32_t colours[256]) {
  if (state.renderer && state.weighed &&
      renderer_costs_too_much(state.cost, monotonic_now_ns(), process_cpu_ns()))
    give_up_the_renderer();
  if (state.renderer)
    renderer_presenter_show(memory, colours);
  else if (state.window)
    surface_presenter_show(memory, colours);
}

void window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      if (state.window && !state.renderer)
        surface_presenter_redraw_all();  // the renderer draws it all each time
      break;
    default: break;
  }
}

void window_toggle_fullscreen() {
  if (!state.window) return;
  bool full = SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(state.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}
