#include "tools/raw/fit/colour.h"

#include <algorithm>
#include <cstdlib>

#include "backends/look/srgb_curve.h"
#include "tools/raw/fit/srgb_tables.h"

namespace raw {

float SrgbToLinear(uint8_t c) { return look::kLinearOfSrgb[c]; }

uint8_t LinearToSrgb(float v) {
  // The curve rises, so the value is how many of the least lights for each value 1 to 255 are at
  // most v: a search of a table instead of a power per value.
  if (!(v > 0.0f)) return 0;  // NaN too
  return static_cast<uint8_t>(
      std::upper_bound(kLeastLightOfSrgb.begin(), kLeastLightOfSrgb.end(), v) -
      kLeastLightOfSrgb.begin());
}

uint8_t NearestLevel(uint8_t c) {
  // The levels are spread almost evenly over 0-255; the best is this guess or a neighbour.
  const int guess = (c * 63 + 127) / 255;
  int best = guess;
  for (int level = std::max(0, guess - 1); level <= std::min(63, guess + 1); ++level) {
    if (std::abs(vga::Expand6To8(static_cast<uint8_t>(level)) - c) <
        std::abs(vga::Expand6To8(static_cast<uint8_t>(best)) - c)) {
      best = level;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t Displayable(uint8_t c) { return vga::Expand6To8(NearestLevel(c)); }

Rgb8 Displayable(Rgb8 c) { return {Displayable(c.r), Displayable(c.g), Displayable(c.b)}; }

double Luminance(Rgb8 c) {
  return 0.2126 * SrgbToLinear(c.r) + 0.7152 * SrgbToLinear(c.g) + 0.0722 * SrgbToLinear(c.b);
}

}  // namespace raw
