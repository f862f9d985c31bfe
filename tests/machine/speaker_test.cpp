// The bell's sound: a square wave of about 900 Hz, about a third of a second per bell, in a row.
#include "machine/speaker.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 48000;

// Sign changes in samples[from, to): two per period of a square wave.
int SignChanges(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int changes = 0;
  for (size_t k = from + 1; k < to; ++k) changes += (samples[k] > 0) != (samples[k - 1] > 0);
  return changes;
}

TEST(BellSamples, FourBellsOfANearly900HzSquareWaveOneAfterTheOther) {
  const auto samples = pc::BellSamples(4, kRate);
  const size_t bell = kRate / 3;
  ASSERT_NEAR(static_cast<double>(samples.size()), 4.0 * bell, 4.0 * kRate / 100);
  const size_t tone = kRate * pc::kBellToneMs / 1000;
  const size_t per_bell = samples.size() / 4;
  for (size_t n = 0; n < 4; ++n) {
    const size_t start = n * per_bell;
    // About 900 periods a second while the tone sounds...
    const double hz = SignChanges(samples, start, start + tone) / 2.0 / (tone / double(kRate));
    EXPECT_NEAR(hz, 900, 15) << "bell " << n;
    // ...at one loudness, then silence before the next bell.
    for (size_t k = start; k < start + tone; ++k)
      ASSERT_EQ(std::abs(samples[k]), std::abs(samples[start]));
    for (size_t k = start + tone; k < start + per_bell; ++k) ASSERT_EQ(samples[k], 0) << k;
  }
}

TEST(BellSamples, NoBellsNoSound) { EXPECT_TRUE(pc::BellSamples(0, kRate).empty()); }

}  // namespace
