// The order of the GIF's colour table: the colours of the images that cost most go where their
// codes are narrowest.
#include "tools/record/gif/colour_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace record_test {
namespace {

using record::Colour;
using record::ImageColours;

std::vector<Colour> Colours(Colour first, int count) {
  std::vector<Colour> colours;
  for (int k = 0; k < count; ++k) colours.push_back(first + static_cast<Colour>(k));
  return colours;
}

// A short image shows four colours first, a long one four others after it: the first use puts
// the short one's colours at numbers 0 to 3 (2-bit codes) and the long one's at 4 to 7 (3 bits).
// Its colours must all move down together for it to gain, and the short one's up: no swap of
// two colours gains anything on its own.
TEST(ColourPlan, TheLongImageTakesTheNarrowestCodesForAllItsColoursAtOnce) {
  const std::vector<Colour> short_one = Colours(0x100, 4), long_one = Colours(0x200, 4);
  std::vector<Colour> everything = Colours(0x300, 60);
  everything.insert(everything.end(), short_one.begin(), short_one.end());
  everything.insert(everything.end(), long_one.begin(), long_one.end());
  const std::vector<ImageColours> images{
      {everything, false, 5000}, {short_one, false, 100}, {long_one, false, 3000}};
  std::vector<Colour> lowest = record::PlanColours(images).colours;
  ASSERT_EQ(lowest.size(), everything.size());
  lowest.resize(4);
  std::sort(lowest.begin(), lowest.end());
  EXPECT_EQ(lowest, long_one);
}

}  // namespace
}  // namespace record_test
