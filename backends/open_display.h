// Chooses the display from BANDSWEEP_DISPLAY and what the machine offers.
#pragma once

#include <memory>

#include "machine/back_end.h"

namespace host {

class UnixConsole;

// Never fails: without a display that can be opened, the headless one.
std::unique_ptr<pc::Display> OpenDisplay(UnixConsole& console);

}  // namespace host
