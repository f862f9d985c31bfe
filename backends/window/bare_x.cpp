/*
 * Asks the X server behind an SDL window whether a window manager has announced itself, reaching
 * Xlib through dlsym on the loaded library. Once all three Xlib functions are found, the answer is
 * true unless reading the root window's _NET_SUPPORTING_WM_CHECK property returns a window.
 */
#include "backends/window/bare_x.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include "backends/window/x11_of_sdl.h"

namespace host {

bool OnXWithoutWindowManager(SDL_Window* window) {
  const auto x11 = X11WindowOf(window);
  if (!x11) return false;
  void* xlib = LoadedXlib();
  if (xlib == nullptr) return false;
  const auto intern_atom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(xlib, "XInternAtom"));
  const auto get_property =
      reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(xlib, "XGetWindowProperty"));
  const auto x_free = reinterpret_cast<decltype(&XFree)>(dlsym(xlib, "XFree"));
  bool bare = false;
  if (intern_atom != nullptr && get_property != nullptr && x_free != nullptr) {
    // A window manager names its own window on the root window, as the desktop conventions ask.
    Display* display = x11->display;
    // With only_if_exists True the atom is None when no client ever created it, so no window
    // manager can have set it and the server counts as bare.
    const Atom check = intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bare = true;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one long of type WINDOW; a missing property or one of another type comes back with
    // a count of zero.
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
