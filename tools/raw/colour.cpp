#include "tools/raw/colour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace raw {

float SrgbToLinear(uint8_t c) {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      t[i] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table[c];
}

namespace {

uint8_t LinearToSrgbByCurve(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(s * 255.0));
}

}  // namespace

uint8_t LinearToSrgb(float v) {
  // The curve rises, so the value is how many of the least lights for each value 1 to 255 are at
  // most v: a search of a table, found once from the curve itself, instead of a power per value.
  static const std::array<float, 255> least = [] {
    std::array<float, 255> t{};
    for (int value = 1; value <= 255; ++value) {
      float low = 0.0f, high = 1.0f;  // the curve gives less at low, at least value at high
      while (std::nextafter(low, high) < high) {
        const float middle = low + (high - low) / 2;
        (LinearToSrgbByCurve(middle) >= value ? high : low) = middle;
      }
      t[value - 1] = high;
    }
    return t;
  }();
  if (!(v > 0.0f)) return 0;  // NaN too
  return static_cast<uint8_t>(std::upper_bound(least.begin(), least.end(), v) - least.begin());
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
