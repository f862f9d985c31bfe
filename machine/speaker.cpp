#include "machine/speaker.h"

#include <cstddef>

namespace pc {
namespace {

constexpr int16_t kLoudness = 6000;  // of 32767: a speaker, not an alarm

}  // namespace

std::vector<int16_t> BellSamples(int count, int sample_rate) {
  const int tone = sample_rate * kBellToneMs / 1000;
  const int bell = tone + sample_rate * kBellGapMs / 1000;
  std::vector<int16_t> samples(static_cast<size_t>(count > 0 ? count : 0) * bell, 0);
  for (int n = 0; n < count; ++n) {
    for (int k = 0; k < tone; ++k) {
      // The speaker is either pushed out or pulled in: each half period at one level.
      const bool high = static_cast<int64_t>(2.0 * kBellHz * k / sample_rate) % 2 == 0;
      samples[static_cast<size_t>(n) * bell + k] = high ? kLoudness : -kLoudness;
    }
  }
  return samples;
}

}  // namespace pc
