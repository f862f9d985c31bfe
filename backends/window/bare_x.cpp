#include "backends/window/bare_x.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include "backends/window/sdl_library.h"

namespace host {
namespace {

// Xlib as SDL has loaded it: the program does not link it.
constexpr char kXlibLibrary[] = "libX11.so.6";

}  // namespace

bool OnXWithoutWindowManager(SDL_Window* window) {
  const auto get_wm_info =
      reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(SdlFunction("SDL_GetWindowWMInfo"));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (get_wm_info == nullptr || get_wm_info(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  void* xlib = dlopen(kXlibLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib == nullptr) return false;
  const auto intern_atom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(xlib, "XInternAtom"));
  const auto get_property =
      reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(xlib, "XGetWindowProperty"));
  const auto x_free = reinterpret_cast<decltype(&XFree)>(dlsym(xlib, "XFree"));
  bool bare = false;
  if (intern_atom != nullptr && get_property != nullptr && x_free != nullptr) {
    // A window manager names its own window on the root window, as the desktop conventions ask.
    Display* display = info.info.x11.display;
    const Atom check = intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bare = true;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (check != None &&
        get_property(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                     &format, &count, &after, &data) == Success) {
      bare = count == 0;
    }
    if (data != nullptr) x_free(data);
  }
  dlclose(xlib);
  return bare;
}

}  // namespace host
