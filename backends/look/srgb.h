// sRGB bytes to linear light and back, by tables: the same values with any C library, so the
// look's pictures are the same bytes everywhere.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace look {

// The light of an 8-bit sRGB component, from 0 to 1.
float LinearOf(uint8_t srgb);

// Linear light, from 0 to 1, is looked up in steps of 1/kLinearSteps: fine enough that the darkest
// sRGB steps stay apart.
inline constexpr int kLinearSteps = 8192;

// The 8-bit sRGB component nearest each step of linear light.
using SrgbSteps = std::array<uint8_t, kLinearSteps + 1>;
const SrgbSteps& SrgbOfSteps();

// The 8-bit sRGB component for linear light, clamped to 0..1.
inline uint8_t SrgbOf(float linear, const SrgbSteps& steps = SrgbOfSteps()) {
  const float at = std::clamp(linear, 0.0f, 1.0f) * kLinearSteps + 0.5f;
  return steps[static_cast<size_t>(at)];
}

}  // namespace look
