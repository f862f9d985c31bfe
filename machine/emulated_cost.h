// How long the emulated mid-1990s PC takes for the program's work, and the clock that adds it up.
#pragma once

#include <cstdint>

#include "machine/back_end.h"

namespace pc {

// One call of the banded pixel transfer, on the screen or not: about 40 cycles of a 33 MHz 486,
// which makes a run at the default width take about 4 seconds.
inline constexpr uint64_t kPointNs = 1200;
// The call and set-up of one square outline.
inline constexpr uint64_t kSquareNs = 2000;
// One byte from the disk, at about 1 MB/s.
inline constexpr uint64_t kFileByteNs = 1000;

// Emulated time for one square outline of this size.
constexpr uint64_t SquareCostNs(int32_t size) {
  return kSquareNs + (size > 0 ? 4 * static_cast<uint64_t>(size) * kPointNs : 0);
}

// The square outlines of one pass, from the screen's edge (size 320) to its centre (size 1).
inline constexpr int16_t kSquaresPerPass = 320;

// Emulated time for one pass.
constexpr uint64_t PassCostNs() {
  uint64_t cost_ns = 0;
  for (int32_t size = kSquaresPerPass; size >= 1; --size) cost_ns += SquareCostNs(size);
  return cost_ns;
}

// Moves the emulated clock on by cost_ns and tells the display what happened.
void Advance(Moment::Kind kind, int32_t value, uint64_t cost_ns);

}  // namespace pc
