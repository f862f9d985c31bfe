// The window display: the graphics screen in a desktop window (SDL2), paced like the emulated PC.
#pragma once

#include <memory>

#include "machine/back_end.h"

namespace pc {

// Whether the session has a desktop to open a window on, so trying one is worth it.
bool DesktopAvailable();

// The window display, or nothing when SDL cannot show a window here. Its window opens when the
// program switches to the graphics mode and closes when it switches back. The pace is
// BANDSWEEP_SPEED's.
std::unique_ptr<Display> OpenWindowDisplay(Console& console);

}  // namespace pc
