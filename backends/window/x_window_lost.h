// The window taken away from outside: the X server dropping the program's connection (its client
// killed, as xkill does) or another client destroying the window. Xlib's own answer is a message
// of its own on standard error and exit status 1, with the text screen left as it was; here the
// run ends as closing the window ends it.
#pragma once

#include <functional>

struct SDL_Window;

namespace host {

// From now on, when the window's X connection breaks or the window is gone, end is called; it
// must end the process without a call to X (whose connection may be dead). Nothing is done when
// the window is not on X.
void EndRunWhenWindowLost(SDL_Window* window, std::function<void()> end);

// Puts back the handlers there were before, as the window goes.
void StopEndingRunWhenWindowLost();

}  // namespace host
