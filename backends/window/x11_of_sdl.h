// The X11 side of an SDL window, for the few things SDL does not do itself. The program does not
// link Xlib: it reaches the copy SDL has loaded.
#pragma once

#include <X11/Xlib.h>

#include <optional>

struct SDL_Window;

namespace host {

struct X11Window {
  Display* display;
  Window window;
};

// The window's X display and id; nothing when SDL drives another kind of desktop.
std::optional<X11Window> X11WindowOf(SDL_Window* window);

// Xlib as SDL has loaded it, or nullptr when it has not; the caller dlcloses the handle.
void* LoadedXlib();

}  // namespace host
