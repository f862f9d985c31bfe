// The graphics screen as the canvas takes it: 320 x 200 pixels of red, green, blue and alpha bytes.
#pragma once

#include <cstdint>

namespace host {

// The graphics memory shown through the colour table in force, each component widened to 8 bits.
// The buffer is the module's own and stays valid.
const uint8_t* ScreenRgba();

}  // namespace host
