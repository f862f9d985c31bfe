// Whether a window is on an X server that no window manager looks after (a bare server, as Xvfb
// alone): there, requests only a window manager carries out, such as full screen, do nothing.
#pragma once

struct SDL_Window;

namespace host {

// False on any other system (Wayland, another X server with a window manager) or when unsure.
bool OnXWithoutWindowManager(SDL_Window* window);

}  // namespace host
