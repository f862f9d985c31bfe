// The sharp scaling of the graphics screen: the picture it draws, and how little it draws again.
#include "backends/window/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using host::SharpScaler;

// Colours with every component distinct, so that a wrong blend shows in each byte.
SharpScaler::PixelColours TestColours() {
  SharpScaler::PixelColours colours{};
  for (uint32_t k = 0; k < 256; ++k) colours[k] = (k * 0x9E3779B1u) & 0xFFFFFFu;
  return colours;
}

std::vector<uint8_t> RandomScreen(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> screen(vga::kScreenBytes);
  for (auto& index : screen) index = static_cast<uint8_t>(random());
  return screen;
}

// The picture as described: the screen enlarged by whole pixels to at least the picture's size,
// then sampled linearly at the centre of each picture pixel, clamped at the edges.
double ModelComponent(const std::vector<uint8_t>& screen, const SharpScaler::PixelColours& colours,
                      int width, int height, int x, int y, int shift) {
  const int kx = (width + vga::kWidth - 1) / vga::kWidth;
  const int ky = (height + vga::kHeight - 1) / vga::kHeight;
  const auto sample = [](int o, int size, int enlarged) {
    const double at = std::max(0.0, (o + 0.5) * enlarged / size - 0.5);
    const int left = std::min(static_cast<int>(at), enlarged - 1);
    return std::pair{left, at - left};
  };
  const auto [ex, fx] = sample(x, width, vga::kWidth * kx);
  const auto [ey, fy] = sample(y, height, vga::kHeight * ky);
  const auto at = [&](int e, int f) {
    const int sx = std::min(e, vga::kWidth * kx - 1) / kx;
    const int sy = std::min(f, vga::kHeight * ky - 1) / ky;
    return static_cast<double>(colours[screen[sy * vga::kWidth + sx]] >> shift & 0xFF);
  };
  return (at(ex, ey) * (1 - fx) + at(ex + 1, ey) * fx) * (1 - fy) +
         (at(ex, ey + 1) * (1 - fx) + at(ex + 1, ey + 1) * fx) * fy;
}

struct Size {
  int width, height;
};

class Sizes : public ::testing::TestWithParam<Size> {};

TEST_P(Sizes, DrawsTheScreenEnlargedByWholePixelsThenSmoothedDown) {
  const auto [width, height] = GetParam();
  const auto screen = RandomScreen(7);
  const auto colours = TestColours();
  SharpScaler scaler;
  scaler.Resize(width, height);
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  const auto& runs = scaler.Update(screen.data(), colours, out.data(), width);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, 0);
  EXPECT_EQ(runs[0].count, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int shift : {0, 8, 16}) {
        const double model = ModelComponent(screen, colours, width, height, x, y, shift);
        const int drawn = out[static_cast<size_t>(y) * width + x] >> shift & 0xFF;
        // Weights of 1/256 blend by at most a step more than the exact mix.
        if (std::abs(drawn - model) > 2.0 && ++wrong <= 5) {
          ADD_FAILURE() << "(" << x << ", " << y << ") component " << shift / 8 << ": " << drawn
                        << ", not " << model;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Whole multiples and the screen's own size are sharp (every pixel one screen pixel's colour);
// the others are the window sizes a desktop gives.
INSTANTIATE_TEST_SUITE_P(Pictures, Sizes,
                         ::testing::Values(Size{320, 200}, Size{640, 400}, Size{1024, 768},
                                           Size{533, 400}, Size{1280, 960}, Size{160, 120}));

TEST(SharpScaler, WholeMultiplesShowEachScreenPixelUnblended) {
  const auto screen = RandomScreen(11);
  const auto colours = TestColours();
  SharpScaler scaler;
  scaler.Resize(960, 600);
  std::vector<uint32_t> out(960 * 600);
  scaler.Update(screen.data(), colours, out.data(), 960);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 960; ++x) {
      ASSERT_EQ(out[static_cast<size_t>(y) * 960 + x], colours[screen[y / 3 * 320 + x / 3]])
          << x << ", " << y;
    }
  }
}

TEST(SharpScaler, DrawsAgainOnlyTheRowsThatShowAChangedScreenRow) {
  constexpr int kWidth = 1024, kHeight = 768, kPitch = 1100;
  auto screen = RandomScreen(3);
  const auto colours = TestColours();
  SharpScaler scaler;
  scaler.Resize(kWidth, kHeight);
  std::vector<uint32_t> out(static_cast<size_t>(kPitch) * kHeight);
  scaler.Update(screen.data(), colours, out.data(), kPitch);

  EXPECT_TRUE(scaler.Update(screen.data(), colours, out.data(), kPitch).empty())
      << "nothing changed, nothing drawn";

  // One pixel of screen row 50 changes: the rows drawn are those that show row 50, around
  // 50 * 3.84, and nothing else of the picture is touched.
  const std::vector<uint32_t> before = out;
  std::fill(out.begin(), out.end(), 0xDEADBEEFu);
  screen[50 * vga::kWidth + 100] ^= 0x55;
  const auto runs = scaler.Update(screen.data(), colours, out.data(), kPitch);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_GE(runs[0].first, 190);
  EXPECT_LE(runs[0].first + runs[0].count, 197);
  EXPECT_GE(runs[0].count, 3);
  for (int y = 0; y < kHeight; ++y) {
    const bool drawn = y >= runs[0].first && y < runs[0].first + runs[0].count;
    for (int x = 0; x < kPitch; x += 7) {
      const uint32_t pixel = out[static_cast<size_t>(y) * kPitch + x];
      if (!drawn || x >= kWidth) {
        ASSERT_EQ(pixel, 0xDEADBEEFu) << x << ", " << y;
      }
    }
  }
  // A drawn row is what drawing everything anew gives.
  SharpScaler fresh;
  fresh.Resize(kWidth, kHeight);
  std::vector<uint32_t> whole(static_cast<size_t>(kPitch) * kHeight);
  fresh.Update(screen.data(), colours, whole.data(), kPitch);
  for (int y = runs[0].first; y < runs[0].first + runs[0].count; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kPitch + x;
      ASSERT_EQ(out[at], whole[at]) << x << ", " << y;
    }
  }
}

TEST(SharpScaler, NewColoursOrALostPictureDrawEverything) {
  const auto screen = RandomScreen(5);
  auto colours = TestColours();
  SharpScaler scaler;
  scaler.Resize(400, 300);
  std::vector<uint32_t> out(400 * 300);
  scaler.Update(screen.data(), colours, out.data(), 400);

  colours[screen[0]] ^= 0x010101u;
  auto runs = scaler.Update(screen.data(), colours, out.data(), 400);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].count, 300);

  scaler.Invalidate();
  runs = scaler.Update(screen.data(), colours, out.data(), 400);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].count, 300);
}

}  // namespace
