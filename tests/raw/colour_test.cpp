#include "tools/raw/fit/colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "backends/look/srgb_curve.h"
#include "machine/vga.h"
#include "tools/raw/fit/srgb_tables.h"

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

// The fixed tables are the curve itself, as this computer's C library works it out in double
// precision.
TEST(ColourTable, SrgbTablesAreTheCurve) {
  for (int c = 0; c < 256; ++c) {
    const double v = c / 255.0;
    EXPECT_EQ(look::kLinearOfSrgb[static_cast<size_t>(c)],
              static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)))
        << c;
  }
  const auto by_curve = [](float v) {
    if (!(v > 0.0f)) return 0L;
    if (v >= 1.0f) return 255L;
    return std::lround(255.0 *
                       (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055));
  };
  for (int value = 1; value <= 255; ++value) {
    const float least = raw::kLeastLightOfSrgb[static_cast<size_t>(value - 1)];
    EXPECT_GE(by_curve(least), value) << value;
    EXPECT_LT(by_curve(std::nextafter(least, 0.0f)), value) << value;
  }
}

}  // namespace
