// The window display: the graphics screen in a desktop window (SDL2), paced like the emulated PC.
// This one function is all the rest of the program reaches of it.
#pragma once

#include <memory>

#include "machine/back_end.h"

namespace host {

// The window display, or nothing when SDL cannot show a window here. Its window opens when the
// program switches to the graphics mode and closes when it switches back. The pace is
// BANDSWEEP_SPEED's.
std::unique_ptr<pc::Display> OpenWindowDisplay(pc::Console& console);

}  // namespace host
