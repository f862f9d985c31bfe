#include "tools/raw/colour.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "machine/vga.h"

namespace {

// Every component value: the byte written survives the loader's shift and is the nearest colour
// the screen can show.
TEST(ColourTable, DisplayableBytesAreTheNearestShownLevel) {
  for (int c = 0; c < 256; ++c) {
    const uint8_t byte = raw::Displayable(static_cast<uint8_t>(c));
    const uint8_t level = byte >> 2;
    EXPECT_EQ(vga::Expand6To8(level), byte) << c;
    for (int other = 0; other < 64; ++other) {
      EXPECT_LE(std::abs(byte - c), std::abs(vga::Expand6To8(static_cast<uint8_t>(other)) - c))
          << "component " << c << ": level " << other << " is nearer than " << int{level};
    }
  }
}

}  // namespace
