// The nearest palette colour, found by a pruned search, against trying every entry.
#include "tools/raw/quantise/nearest_colour.h"

#include <gtest/gtest.h>

#include <random>

namespace {

uint8_t ByTryingEveryEntry(raw::Rgb8 c, const std::vector<raw::Rgb8>& palette) {
  uint8_t nearest = 0;
  for (size_t k = 1; k < palette.size(); ++k) {
    if (raw::SquaredDistance(c, palette[k]) < raw::SquaredDistance(c, palette[nearest])) {
      nearest = static_cast<uint8_t>(k);
    }
  }
  return nearest;
}

// Palettes of every size, with repeated colours and many equal greens (ties the search must
// settle as the full search does: the lowest index).
TEST(NearestColour, FindsWhatTryingEveryEntryFinds) {
  std::mt19937 random(12);
  for (const int size : {1, 2, 7, 64, 255, 256}) {
    for (const int levels : {4, 256}) {
      std::uniform_int_distribution<int> component(0, levels - 1);
      const auto colour = [&] {
        const auto at = [&] {
          return static_cast<uint8_t>(component(random) * 255 / (levels - 1));
        };
        return raw::Rgb8{at(), at(), at()};
      };
      std::vector<raw::Rgb8> palette(size);
      for (raw::Rgb8& c : palette) c = colour();
      const raw::NearestColour nearest(palette);
      std::uniform_int_distribution<int> entry(0, size - 1);
      for (int n = 0; n < 2000; ++n) {
        const raw::Rgb8 c = colour();
        const uint8_t expected = ByTryingEveryEntry(c, palette);
        ASSERT_EQ(nearest.IndexOf(c), expected) << size << " colours, " << levels << " levels";
        // From any guess, near or far.
        const auto guess = static_cast<uint8_t>(entry(random));
        ASSERT_EQ(nearest.IndexOf(c, guess), expected)
            << size << " colours, " << levels << " levels, guess " << int{guess};
      }
    }
  }
}

TEST(ColourHistogram, CountsEachColourOnceAndMapsEveryPixel) {
  raw::FittedPicture picture;
  picture.placement = {0, 0, 4, 1, 0, 0, 4, 1};
  picture.rgba = {9, 9, 9, 255, 1, 2, 3, 255, 9, 9, 9, 255, 1, 2, 4, 255};
  const raw::ColourHistogram h = raw::CountColours(picture);
  ASSERT_EQ(h.colours.size(), 3u);
  ASSERT_EQ(h.pixels(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const raw::Rgb8 c = h.colours[h.colour_of_pixel[i]];
    EXPECT_EQ(c,
              (raw::Rgb8{picture.rgba[i * 4], picture.rgba[i * 4 + 1], picture.rgba[i * 4 + 2]}));
  }
  EXPECT_EQ(h.counts[h.colour_of_pixel[0]], 2u);
  const std::vector<raw::Rgb8> palette = {{0, 0, 0}, {1, 2, 3}};
  EXPECT_EQ(raw::NearestIndices(h, palette), (std::vector<uint8_t>{1, 1, 1, 1}));
  // Errors per component: 8 twice for (9, 9, 9), none for (1, 2, 3), 1 once for (1, 2, 4).
  const double nines = 8 * 8 + 7 * 7 + 6 * 6;
  EXPECT_DOUBLE_EQ(raw::MeanSquaredError(h, palette), (2 * nines + 1) / 12.0);
}

}  // namespace
