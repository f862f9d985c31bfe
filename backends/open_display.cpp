#include "backends/open_display.h"

#include <cstdlib>
#include <string_view>

#include "backends/null/headless_display.h"
#include "backends/window/sdl_window.h"
#include "backends/terminal/terminal_console.h"
#include "backends/terminal/terminal_display.h"

namespace pc {

std::unique_ptr<Display> OpenDisplay(TerminalConsole& console) {
  const char* setting = std::getenv("BANDSWEEP_DISPLAY");
  const std::string_view wanted = setting && *setting ? setting : "auto";
  if (wanted == "none") return std::make_unique<HeadlessDisplay>();
  // Without a desktop, auto does not try a window, which could take over the whole screen.
  if (wanted == "window" || (wanted == "auto" && DesktopAvailable())) {
    if (auto window = OpenWindowDisplay(console)) return window;
  }
  // The terminal shows the run when asked to, or when the run is an interactive one in a
  // terminal that draws colour (standard output on it, so the bells ring there too).
  if (wanted == "terminal" || (wanted == "auto" && TerminalWanted(console))) {
    if (auto terminal = OpenTerminalDisplay(console)) return terminal;
  }
  return std::make_unique<HeadlessDisplay>();
}

}  // namespace pc
