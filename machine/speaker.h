// The bell as the PC speaker rang it: a square wave of about 900 Hz for about a third of a second,
// one bell after the other. A window plays it; a recorded video carries it.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// The speaker's tone: the timer's 1,193,182 Hz divided by the divisor the PC's bell used.
inline constexpr double kBellHz = 1193182.0 / 1331;
// Each bell: the tone, then a moment of silence so that bells in a row are heard one by one.
inline constexpr int kBellToneMs = 300;
inline constexpr int kBellGapMs = 33;

// How long count bells ring, one after the other.
inline constexpr double BellsSeconds(int count) {
  return count * (kBellToneMs + kBellGapMs) / 1000.0;
}

// The samples (mono, signed 16-bit) of count bells one after the other at this sample rate.
std::vector<int16_t> BellSamples(int count, int sample_rate);

}  // namespace pc
