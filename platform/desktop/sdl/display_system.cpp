// The display systems of a Linux desktop: X11, Wayland, or the graphics card
// straight from the text console.
#include <SDL.h>
#if defined(__linux__)
#include <dirent.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/sdl/desktop_internal.h"

namespace {
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}
}  // namespace

// The window systems to try, unless the user named some in SDL_VIDEODRIVER.
// Left to itself SDL would fall back to drawing off screen, where the show
// would run unseen and never end.
void choose_video_drivers() {
  if (variable("SDL_VIDEODRIVER")) return;
  std::string drivers;
  if (variable("DISPLAY")) drivers = "x11";
  if (variable("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty()) drivers = "kmsdrm";  // the text console, straight on the graphics card
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// Where the display systems were chosen here, the line says where they were
// looked for.
no_display_reason why_no_display() {
  const char* x11 = variable("DISPLAY");
  const char* wayland = variable("WAYLAND_DISPLAY");
  if (variable("SDL_VIDEODRIVER"))
    return {std::string(" with SDL_VIDEODRIVER=") + variable("SDL_VIDEODRIVER"), SDL_GetError()};
  if (!x11 && !wayland) return {"", std::string("DISPLAY is not set; ") + SDL_GetError()};
  std::string where;
  if (x11) where += std::string(" at DISPLAY=") + x11;
  if (wayland) where += std::string(x11 ? " or" : " at") + " WAYLAND_DISPLAY=" + wayland;
  return {where, SDL_GetError()};
}

// With no graphics card's device to open, OpenGL can only draw on the CPU;
// loading it just to find that out costs a tenth of a second.
bool no_graphics_card() {
#if defined(__linux__)
  if (variable("SDL_RENDER_DRIVER")) return false;  // the user's choice is tried
  if (access("/dev/nvidiactl", F_OK) == 0) return false;
  DIR* devices = opendir("/dev/dri");
  if (!devices) return true;
  bool found = false;
  while (dirent* entry = readdir(devices))
    if (std::strncmp(entry->d_name, "card", 4) == 0 ||
        std::strncmp(entry->d_name, "renderD", 7) == 0)
      found = true;
  closedir(devices);
  return !found;
#else
  return false;
#endif
}
