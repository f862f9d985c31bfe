// Fitting pictures to the 320 x 200 screen as a 4:3 monitor shows it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/raw/tool_support.h"
#include "tools/raw/fit/screen_fit.h"

namespace {

using raw::Fit;

using raw_testing::Opaque;

// A white disc on black, centred, its diameter 60% of the picture's shorter side.
raw::RgbaImage Disc(int width, int height) {
  const double radius = 0.3 * std::min(width, height);
  return Opaque(raw_testing::Paint(width, height, [=](int x, int y) {
    const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
    const uint8_t v = dx * dx + dy * dy <= radius * radius ? 255 : 0;
    return raw::Rgb8{v, v, v};
  }));
}

struct Extent {
  double left = 1e9, right = -1, top = 1e9, bottom = -1;
};

// Where the disc lies on the screen, counting a pixel in when it is more than half white.
Extent DiscOnScreen(const raw::FittedPicture& fitted) {
  Extent e;
  const raw::Placement& p = fitted.placement;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (fitted.rgba[(static_cast<size_t>(y) * p.width + x) * 4] < 128) continue;
      e.left = std::min<double>(e.left, p.left + x);
      e.right = std::max<double>(e.right, p.left + x + 1);
      e.top = std::min<double>(e.top, p.top + y);
      e.bottom = std::max<double>(e.bottom, p.top + y + 1);
    }
  }
  return e;
}

struct FitCase {
  int width, height;
  Fit fit;
  raw::Placement placement;      // where the picture lands: left, top, width, height
  double shown_height_to_width;  // of the disc on a 4:3 monitor: 1 is round
};

class FitGeometry : public testing::TestWithParam<FitCase> {};

TEST_P(FitGeometry, PlacesThePictureAndKeepsRoundThingsRound) {
  const FitCase& c = GetParam();
  const raw::FittedPicture fitted = raw::FitToScreen(Disc(c.width, c.height), c.fit);
  const raw::Placement& p = fitted.placement;
  EXPECT_EQ(p.left, c.placement.left);
  EXPECT_EQ(p.top, c.placement.top);
  EXPECT_EQ(p.width, c.placement.width);
  EXPECT_EQ(p.height, c.placement.height);

  const Extent disc = DiscOnScreen(fitted);
  const double width = disc.right - disc.left, height = disc.bottom - disc.top;
  // A screen pixel is 1.2 times as tall as it is wide on the monitor.
  EXPECT_NEAR(height * 1.2 / width, c.shown_height_to_width, 0.03)
      << width << " x " << height << " screen pixels";
  // Whatever is cropped or added is shared evenly between the sides.
  EXPECT_NEAR((disc.left + disc.right) / 2, 160, 1.0);
  EXPECT_NEAR((disc.top + disc.bottom) / 2, 100, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, FitGeometry,
    testing::Values(
        // Square, wide and tall pictures, each cropped to fill the screen...
        FitCase{400, 400, Fit::kCover, {0, 50, 400, 350, 0, 0, 320, 200}, 1.0},
        FitCase{
            800, 400, Fit::kCover, {400 - 800.0 / 3, 0, 400 + 800.0 / 3, 400, 0, 0, 320, 200}, 1.0},
        FitCase{300, 600, Fit::kCover, {0, 187.5, 300, 412.5, 0, 0, 320, 200}, 1.0},
        // ... or shown whole between bars: 4:3 is 240 x 200 screen pixels, 2:1 is 320 x 133.
        FitCase{400, 400, Fit::kContain, {0, 0, 400, 400, 40, 0, 240, 200}, 1.0},
        FitCase{800, 400, Fit::kContain, {0, 0, 800, 400, 0, 33, 320, 133}, 1.0},
        FitCase{300, 600, Fit::kContain, {0, 0, 300, 600, 100, 0, 120, 200}, 1.0},
        // ... or stretched over the whole screen, which flattens a square picture to 4:3.
        FitCase{400, 400, Fit::kStretch, {0, 0, 400, 400, 0, 0, 320, 200}, 0.75}));

TEST(FitGeometry, CoverCropsTheCentreOfTheSource) {
  const raw::Placement p = raw::PlaceOnScreen(800, 400, Fit::kCover);
  EXPECT_NEAR(p.source_left, 400 - 800.0 / 3, 1e-9);
  EXPECT_NEAR(p.source_right, 400 + 800.0 / 3, 1e-9);
  EXPECT_EQ(p.source_top, 0);
  EXPECT_EQ(p.source_bottom, 400);
}

// Alternate black and white columns halved: in linear light they mix to half the light, which
// is sRGB 188, not the 128 of averaging the stored values.
TEST(Resampling, MixesInLinearLight) {
  const raw::FittedPicture fitted =
      raw::FitToScreen(Opaque(raw_testing::Paint(640, 400,
                                                 [](int x, int) {
                                                   const uint8_t v = x % 2 ? 255 : 0;
                                                   return raw::Rgb8{v, v, v};
                                                 })),
                       Fit::kStretch);
  // The outermost columns see the picture's edge repeated, so they are left out.
  for (int y = 0; y < 200; ++y) {
    for (int x = 2; x < 318; ++x) {
      ASSERT_NEAR(fitted.rgba[(y * 320 + x) * 4], raw::LinearToSrgb(0.5f), 1) << x << ", " << y;
    }
  }
}

// A transparent picture lies on black.
TEST(Resampling, TransparentPartsShowBlack) {
  raw::RgbaImage image = Opaque(raw_testing::Paint(320, 200, [](int, int) {
    return raw::Rgb8{255, 255, 255};
  }));
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0;
  for (size_t i = 0; i < 4 * 320; i += 4) image.rgba[i + 3] = 255;  // the top row opaque
  const raw::FittedPicture fitted = raw::FitToScreen(image, Fit::kStretch);
  EXPECT_EQ(fitted.rgba[0], 255);
  EXPECT_EQ(fitted.rgba[4 * 320 * 100], 0);
}

}  // namespace
