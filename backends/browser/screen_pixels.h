// The graphics screen as the canvas takes it: 320 x 200 pixels of red, green, blue and alpha bytes.
#pragma once

#include <cstdint>

#include "machine/screen.h"

namespace host {

// The screen's indices through its widened colours. The buffer is the module's own and stays
// valid.
const uint8_t* ScreenRgba(const vga::Screen& screen);

}  // namespace host
