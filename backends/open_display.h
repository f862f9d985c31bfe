// Chooses the display from BANDSWEEP_DISPLAY and what the machine offers.
#pragma once

#include <memory>

#include "machine/back_end.h"

namespace host {

class TerminalConsole;

// Never fails: without a display that can be opened, the headless one.
std::unique_ptr<pc::Display> OpenDisplay(TerminalConsole& console);

}  // namespace host
