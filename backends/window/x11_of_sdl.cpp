/*
 * Finds the X11 display and window behind an SDL window, and the Xlib that SDL loaded, without
 * linking either library.
 */
#include "backends/window/x11_of_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "backends/window/sdl_library.h"

namespace host {

std::optional<X11Window> X11WindowOf(SDL_Window* window) {
  const auto get_wm_info =
      reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(SdlFunction("SDL_GetWindowWMInfo"));
  SDL_SysWMinfo info;
  // Tells SDL which struct layout the caller expects; it must be set before the call.
  SDL_VERSION(&info.version);
  if (get_wm_info == nullptr || get_wm_info(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return X11Window{info.info.x11.display, info.info.x11.window};
}

// RTLD_NOLOAD only returns a library that is already loaded, raising its reference count.
void* LoadedXlib() { return dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD); }

}  // namespace host
