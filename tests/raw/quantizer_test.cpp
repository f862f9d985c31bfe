// The shared palette of a pair: fair to both pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/raw/tool_support.h"
#include "tools/raw/quantise/threaded_quantizer.h"

namespace {

using raw_testing::Paint;

// PSNR of the picture as quantised against the fitted picture, over the picture's own place.
double PsnrInPlace(const raw::FittedPicture& fitted, const raw::RawPicture& quantised) {
  const raw_testing::RgbPicture shown = raw_testing::Shown(quantised);
  const raw::Placement& p = fitted.placement;
  double squares = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const raw::Rgb8 s = shown.At(p.left + x, p.top + y);
      const uint8_t* o = &fitted.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      for (const int d : {s.r - o[0], s.g - o[1], s.b - o[2]}) squares += d * d;
    }
  }
  return 10 * std::log10(255.0 * 255.0 * 3 * p.width * p.height / squares);
}

// Two pictures with no colour in common, one filling the screen, the other, tall and narrow, a
// third of it. Counting every pixel alike would leave the small one far worse off.
TEST(SharedPalette, BothPicturesLoseAboutAlike) {
  const raw::FittedPicture narrow = raw::FitToScreen(
      raw_testing::Opaque(Paint(160, 400,
                                [](int x, int y) {
                                  return raw::Rgb8{static_cast<uint8_t>(55 + x * 200 / 159),
                                                   static_cast<uint8_t>(y * 120 / 399), 20};
                                })),
      raw::Fit::kContain);
  const raw::FittedPicture full = raw::FitToScreen(
      raw_testing::Opaque(Paint(400, 300,
                                [](int x, int y) {
                                  return raw::Rgb8{10, static_cast<uint8_t>(y * 200 / 299),
                                                   static_cast<uint8_t>(80 + x * 175 / 399)};
                                })),
      raw::Fit::kContain);
  ASSERT_LT(narrow.placement.width * 3, full.placement.width);

  const raw::FittedPicture pair[] = {narrow, full};
  const std::vector<raw::RawPicture> shared = raw::QuantizeTogether(pair, {});
  const double narrow_loss = PsnrInPlace(narrow, raw::QuantizeTogether({&narrow, 1}, {})[0]) -
                             PsnrInPlace(narrow, shared[0]);
  const double full_loss =
      PsnrInPlace(full, raw::QuantizeTogether({&full, 1}, {})[0]) - PsnrInPlace(full, shared[1]);
  // Sharing 256 colours between two pictures with none in common costs each about 2 dB.
  EXPECT_LT(std::max(narrow_loss, full_loss), 3.5);
  EXPECT_LT(std::abs(narrow_loss - full_loss), 1.5) << narrow_loss << " dB and " << full_loss;
}

}  // namespace
