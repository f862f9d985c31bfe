// Refining a palette by the squared error in sRGB, on the colours the screen shows.
#include "tools/raw/quantise/palette_refinement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// A picture of a few thousand colours in clumps, like a photograph's, as counted.
raw::ColourHistogram Clumps() {
  std::mt19937 random(5);
  std::normal_distribution<double> spread(0, 14);
  std::uniform_int_distribution<int> centre(30, 225), count(1, 40);
  raw::ColourHistogram h;
  for (int clump = 0; clump < 12; ++clump) {
    const int r = centre(random), g = centre(random), b = centre(random);
    for (int n = 0; n < 300; ++n) {
      const auto at = [&](int c) {
        return static_cast<uint8_t>(std::clamp<int>(c + static_cast<int>(spread(random)), 0, 255));
      };
      const raw::Rgb8 c{at(r), at(g), at(b)};
      if (std::find(h.colours.begin(), h.colours.end(), c) != h.colours.end()) continue;
      h.colours.push_back(c);
      h.counts.push_back(static_cast<uint32_t>(count(random)));
      for (uint32_t i = 0; i < h.counts.back(); ++i) {
        h.colour_of_pixel.push_back(static_cast<uint32_t>(h.colours.size() - 1));
      }
    }
  }
  return h;
}

// Free rounds and rounds on shown colours, over exact colours and over cells: the palette keeps
// black, keeps to colours the screen shows, and its errors are the ones measured. On shown
// colours over the exact colours, the error never rises above the palette's first.
TEST(RefinePalette, KeepsToShownColoursAndNeverWorsensOnThem) {
  const raw::ColourHistogram histogram = Clumps();
  const raw::WeighedColours exact = raw::ExactColours(histogram);
  const raw::WeighedColours cells = raw::GatherCells(histogram);
  ASSERT_LT(cells.colours.size(), exact.colours.size());
  // A poor start: a grey ramp, black among it, one grey twice.
  std::vector<raw::Rgb8> start;
  for (int n = 0; n < 24; ++n)
    start.push_back(raw::Displayable(raw::Rgb8{
        static_cast<uint8_t>(n * 11), static_cast<uint8_t>(n * 11), static_cast<uint8_t>(n * 11)}));
  start.push_back(start[5]);
  const raw::Rgb8 black[] = {{0, 0, 0}};
  const double before = raw::MeanSquaredError(histogram, start);

  struct Case {
    int free_rounds, shown_rounds;
    const raw::WeighedColours* over;
  };
  for (const Case& c : {Case{0, 8, &exact}, Case{0, 8, &cells}, Case{8, 0, &exact},
                        Case{8, 0, &cells}, Case{8, 8, &cells}}) {
    const raw::PictureColours colours[] = {{c.over, 1.0}};
    const raw::Refinement refined =
        raw::RefinePalette(start, colours, black, c.free_rounds, c.shown_rounds);
    ASSERT_EQ(refined.palette.size(), start.size());
    EXPECT_NE(std::find(refined.palette.begin(), refined.palette.end(), black[0]),
              refined.palette.end());
    for (const raw::Rgb8 colour : refined.palette) EXPECT_EQ(raw::Displayable(colour), colour);
    const double after = raw::MeanSquaredError(histogram, refined.palette);
    EXPECT_LT(after, before / 2);  // the clumps are far from grey
    if (c.over == &exact) {
      EXPECT_NEAR(refined.errors[0], after, 1e-9 * after);
      EXPECT_EQ(refined.nearest,
                raw::NearestIndices({histogram.colours, histogram.counts,
                                     [&] {
                                       std::vector<uint32_t> each(histogram.colours.size());
                                       for (size_t i = 0; i < each.size(); ++i) each[i] = i;
                                       return each;
                                     }()},
                                    refined.palette));
    } else {
      EXPECT_NEAR(refined.errors[0], after, 0.05 * after);  // cells measure it roughly
    }
  }
  // On shown colours from a palette already shown, each round only lowers the error.
  const raw::PictureColours colours[] = {{&exact, 1.0}};
  double last = before;
  std::vector<raw::Rgb8> palette = start;
  for (int round = 0; round < 4; ++round) {
    palette = raw::RefinePalette(palette, colours, black, 0, 1).palette;
    const double error = raw::MeanSquaredError(histogram, palette);
    EXPECT_LE(error, last);
    last = error;
  }
}

}  // namespace
