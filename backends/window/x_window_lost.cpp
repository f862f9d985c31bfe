#include "backends/window/x_window_lost.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstdlib>
#include <utility>

#include "backends/window/x11_of_sdl.h"

namespace host {
namespace {

std::function<void()>& EndRun() {
  static std::function<void()> end;
  return end;
}
XErrorHandler g_earlier_error_handler = nullptr;
XIOErrorHandler g_earlier_io_handler = nullptr;
Window g_window = 0;
bool g_installed = false;

// Xlib's functions to set its handlers, from the copy SDL loaded; false when there is none.
struct HandlerSetters {
  decltype(&XSetIOErrorHandler) io = nullptr;
  decltype(&XSetErrorHandler) error = nullptr;
};
bool FindSetters(HandlerSetters* setters) {
  void* xlib = LoadedXlib();
  if (xlib == nullptr) return false;
  setters->io = reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  setters->error = reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
  dlclose(xlib);  // SDL keeps it loaded
  return setters->io != nullptr && setters->error != nullptr;
}

[[noreturn]] void WindowLost() {
  EndRun()();
  std::_Exit(0);  // end returns only by mistake
}

// The connection is gone: nothing more can be asked of the server. Xlib would exit after this
// returns; it does not return.
int OnConnectionLost(Display*) { WindowLost(); }

// A request about a window that no longer exists means another client destroyed ours: every
// drawing request from now on would fail the same way. Other errors go where they went before.
int OnError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && g_window != 0 &&
      error->resourceid == g_window) {
    WindowLost();
  }
  return g_earlier_error_handler != nullptr ? g_earlier_error_handler(display, error) : 0;
}

}  // namespace

void EndRunWhenWindowLost(SDL_Window* window, std::function<void()> end) {
  const auto x11 = X11WindowOf(window);
  if (!x11) return;
  HandlerSetters set;
  if (g_installed || !FindSetters(&set)) return;
  EndRun() = std::move(end);
  g_window = x11->window;
  g_earlier_io_handler = set.io(OnConnectionLost);
  g_earlier_error_handler = set.error(OnError);
  g_installed = true;
}

void StopEndingRunWhenWindowLost() {
  HandlerSetters set;
  if (!g_installed || !FindSetters(&set)) return;
  set.io(g_earlier_io_handler);
  set.error(g_earlier_error_handler);
  g_installed = false;
  g_window = 0;
  EndRun() = nullptr;
}

}  // namespace host
