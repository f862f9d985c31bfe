// The converter's core fits a picture with code of its own (tools/raw/fit/light_resize.h), where
// the native converter fits it with libvips: the same pixels make the same fitted picture, to the
// byte, whether the picture shrinks by a box and a filter, by a filter alone, or grows.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <tuple>

#include "tools/raw/fit/screen_fit.h"
#include "tools/raw/fit/vips_fit.h"

namespace {

using raw::Fit;

// A picture with some of everything a photograph has: smooth gradients, hard edges, noise, and
// where alpha is asked for, transparent and half-transparent parts.
raw::RgbaImage Picture(int width, int height, bool alpha, uint32_t seed) {
  std::mt19937 random(seed);
  raw::RgbaImage image{width, height,
                       std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      const int noise = static_cast<int>(random() % 32);
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>((y * 255 / std::max(1, height - 1) + noise) & 255);
      p[2] = static_cast<uint8_t>(((x / 7 + y / 5) % 2) * 200 + noise);
      p[3] = alpha ? static_cast<uint8_t>(x < width / 4 ? 0 : (y % 3) * 120 + 15) : 255;
    }
  }
  return image;
}

using Case = std::tuple<int, int, Fit>;
class CoreFit : public testing::TestWithParam<Case> {};

TEST_P(CoreFit, MatchesLibvipsToTheByte) {
  const auto [width, height, fit] = GetParam();
  for (const bool alpha : {false, true}) {
    const raw::RgbaImage image =
        Picture(width, height, alpha, static_cast<uint32_t>(width * 7 + height));
    const raw::FittedPicture ours = raw::FitToScreen(image, fit);
    const raw::FittedPicture theirs = raw::FitToScreenWithVips(image, fit);
    ASSERT_EQ(ours.rgba.size(), theirs.rgba.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < ours.rgba.size(); ++i) {
      if (ours.rgba[i] != theirs.rgba[i] && differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0u) << width << " x " << height << (alpha ? " with alpha" : "")
                          << ": first at pixel " << first / 4 << " (" << int{ours.rgba[first]}
                          << " against " << int{theirs.rgba[first]} << ")";
  }
}

// A photo stored on its side or mirrored, with its orientation tag: libvips fits it as stored and
// turns the small result upright; the core turns it the same way, at the same step.
using OrientedCase = std::tuple<int, Fit>;
class CoreFitOriented : public testing::TestWithParam<OrientedCase> {};

TEST_P(CoreFitOriented, MatchesLibvipsToTheByte) {
  const auto [orientation, fit] = GetParam();
  const raw::RgbaImage image = Picture(701, 433, false, static_cast<uint32_t>(orientation));
  const raw::FittedPicture ours = raw::FitToScreen(image, fit, orientation);
  const raw::FittedPicture theirs = raw::FitToScreenWithVips(image, fit, orientation);
  EXPECT_EQ(ours.placement.width, theirs.placement.width);
  EXPECT_EQ(ours.placement.height, theirs.placement.height);
  EXPECT_TRUE(ours.rgba == theirs.rgba) << "orientation " << orientation;
}

INSTANTIATE_TEST_SUITE_P(Orientations, CoreFitOriented,
                         testing::Combine(testing::Range(1, 9),
                                          testing::Values(Fit::kCover, Fit::kContain)));

INSTANTIATE_TEST_SUITE_P(
    Sizes, CoreFit,
    testing::Combine(testing::Values(1, 7, 319, 333, 672, 2016), testing::Values(5, 201, 420, 1512),
                     testing::Values(Fit::kCover, Fit::kContain, Fit::kStretch)));

}  // namespace
