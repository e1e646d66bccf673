// Windows has one display system, which SDL opens by itself. Its renderer
// (Direct3D) draws on the graphics card; where the display's adapter is
// Microsoft's own (the basic display adapter of a machine without its
// graphics driver, a virtual machine's, a remote session's), Direct3D draws
// on the CPU instead, at several times the cost of writing the window's
// pixels directly, so the show does that.
#include <windows.h>
// After windows.h, which it needs.
#include <dxgi.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/sdl/desktop_internal.h"

namespace {
// The vendor number of Microsoft's own adapters, which have no 3D hardware.
constexpr UINT microsoft_adapters = 0x1414;

// The first adapter, the one the display is on: DXGI is loaded only to ask.
bool first_adapter_draws_on_cpu() {
  HMODULE dxgi = LoadLibraryW(L"dxgi.dll");
  if (!dxgi) return false;
  using create_factory = HRESULT(WINAPI*)(REFIID, void**);
  auto create = reinterpret_cast<create_factory>(
      reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
  IDXGIFactory1* factory = nullptr;
  IDXGIAdapter1* adapter = nullptr;
  DXGI_ADAPTER_DESC1 description{};
  bool known =
      create && SUCCEEDED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory))) &&
      factory->EnumAdapters1(0, &adapter) == S_OK && SUCCEEDED(adapter->GetDesc1(&description));
  if (adapter) adapter->Release();
  if (factory) factory->Release();
  FreeLibrary(dxgi);
  return known && ((description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) ||
                   description.VendorId == microsoft_adapters);
}
}  // namespace

void choose_video_drivers() {}

no_display_reason why_no_display() { return {"", SDL_GetError()}; }

bool no_graphics_card() {
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  if (chosen && *chosen) return false;  // the user's choice is tried
  return first_adapter_draws_on_cpu();
}
