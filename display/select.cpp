#include "display/select.h"

#include <cstdlib>
#include <string_view>

#include "display/headless_display.h"
#include "display/terminal_console.h"

namespace pc {

std::unique_ptr<Display> OpenDisplay(TerminalConsole& /*console*/) {
  const char* setting = std::getenv("BANDSWEEP_DISPLAY");
  const std::string_view wanted = setting ? setting : "auto";
  (void)wanted;  // every choice is headless until a display that shows something exists
  return std::make_unique<HeadlessDisplay>();
}

}  // namespace pc
