#include "backends/open_display.h"

#include <cstdlib>

#include "backends/null/headless_display.h"
#include "backends/terminal/terminal_display.h"
#include "backends/terminal/unix_console.h"
#include "backends/window/open_window.h"
#include "settings/settings.h"

namespace host {
namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Whether the session has a desktop to open a window on, so trying one is worth it.
bool DesktopAvailable() {
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER");
}

}  // namespace

std::unique_ptr<pc::Display> OpenDisplay(UnixConsole& console) {
  using Wanted = settings::Settings::Display;
  const Wanted wanted = settings::RunSettings().display;
  if (wanted == Wanted::kNone) return std::make_unique<HeadlessDisplay>();
  // Without a desktop, auto does not try a window, which could take over the whole screen.
  if (wanted == Wanted::kWindow || (wanted == Wanted::kAuto && DesktopAvailable())) {
    if (auto window = OpenWindowDisplay(console)) return window;
  }
  // The terminal shows the run when asked to, or when the run is an interactive one in a
  // terminal that draws colour (standard output on it, so the bells ring there too).
  if (wanted == Wanted::kTerminal || (wanted == Wanted::kAuto && TerminalWanted(console))) {
    if (auto terminal = OpenTerminalDisplay(console)) return terminal;
  }
  return std::make_unique<HeadlessDisplay>();
}

}  // namespace host
