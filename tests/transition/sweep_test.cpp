/*
 * Tests the sweep. TraceSquare hands over the outline of a square centred near (160, 100),
 * clockwise from its top-left corner. Point copies a pixel from BUF to the screen only when the
 * pixel is on the screen and its index lies in [colour, colour + RANGE], with the upper end
 * wrapped to 16 bits. Draw sweeps one square for a band start. A pass runs the sizes 320 down to
 * 1, and RANGE is a global that the fixture sets and then restores.
 */
#include "transition/sweep.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "machine/pc.h"
#include "transition/globals.h"

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

Points Trace(int16_t size) {
  Points points;
  // Band 0 and the colour handed over are ignored: only the order of the points matters here.
  TraceSquare(size, 0, [&](int32_t x, int32_t y, uint16_t) { points.emplace_back(x, y); });
  return points;
}

// The 320 by 200 screen.
bool OnScreen(int32_t x, int32_t y) { return x >= 0 && x < 320 && y >= 0 && y < 200; }

class SweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(BUF, 0, sizeof BUF);
    std::memset(pc::VGA, 0, vga::kScreenBytes);
    // RANGE is global, so each test starts at 16, and TearDown puts back the default for other
    // tests.
    RANGE = 16;
  }
  void TearDown() override { RANGE = kDefaultRange; }
};

TEST(TraceSquare, SmallSquaresGoClockwiseFromTheTopLeftCorner) {
  // Size 1 traces a 2 by 2 ring of 4 points, and size 2 a 3 by 3 ring of 8 points. Size s gives 4s
  // points.
  EXPECT_EQ(Trace(1), (Points{{160, 100}, {161, 100}, {161, 101}, {160, 101}}));
  EXPECT_EQ(Trace(2), (Points{{159, 99}, {160, 99}, {161, 99}, {161, 100}, {161, 101}, {160, 101},
                              {159, 101}, {159, 100}}));
}

TEST(TraceSquare, EmptyAndNegativeSizesHandOverNothing) {
  for (int16_t size : {0, -1, -320, -32768}) EXPECT_TRUE(Trace(size).empty()) << size;
}

TEST(TraceSquare, TheLargestSquareShowsOnlyColumnZeroFromTheBottomUp) {
  Points on_screen;
  for (auto [x, y] : Trace(320))
    if (OnScreen(x, y)) on_screen.emplace_back(x, y);
  // Only the left edge falls on the screen, at x = 0, and it is walked upward as the last side of
  // the clockwise trace.
  ASSERT_EQ(on_screen.size(), 200u);
  EXPECT_EQ(on_screen.front(), std::make_pair(0, 199));
  EXPECT_EQ(on_screen.back(), std::make_pair(0, 0));
}

TEST(TraceSquare, APassVisitsEveryPixelTwiceButColumnZeroAndTheCentreOnce) {
  std::vector<int> visits(64000, 0);
  long calls = 0, on_screen = 0;
  int first = -1, last_new = -1;
  for (int16_t size = 320; size >= 1; --size) {
    TraceSquare(size, 0, [&](int32_t x, int32_t y, uint16_t) {
      ++calls;
      if (!OnScreen(x, y)) return;
      ++on_screen;
      const int offset = y * 320 + x;
      if (first < 0) first = offset;
      if (visits[offset]++ == 0) last_new = offset;
    });
  }
  // The sum of 4s over s = 1 to 320 is 4 · 51,360 = 205,440.
  EXPECT_EQ(calls, 205440);
  // 63,799 pixels seen twice plus 201 seen once (200 in column zero and the centre) gives 127,799.
  EXPECT_EQ(on_screen, 127799);
  EXPECT_EQ(first, 199 * 320 + 0);
  EXPECT_EQ(last_new, 100 * 320 + 160);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int expected = (x == 0 || (x == 160 && y == 100)) ? 1 : 2;
      ASSERT_EQ(visits[y * 320 + x], expected) << x << "," << y;
    }
  }
}

TEST_F(SweepTest, BandTestIncludesBothEndsAndWrapsAt16Bits) {
  struct Case {
    uint16_t color;
    int16_t range;
    uint8_t index;
    bool copied;
  };
  // Inclusive at both ends: 16 to 32 is copied, 15 and 33 are not. With RANGE -1 the upper end is
  // 65,535, so every index passes. 65,535 + 1 wraps to 0, below the start, so nothing passes. With
  // -32,768, 200 reaches 32,968.
  const Case cases[] = {
      {16, 16, 15, false}, {16, 16, 16, true},  {16, 16, 32, true},   {16, 16, 33, false},
      {240, 16, 240, true}, {240, 16, 255, true}, {240, 16, 239, false},
      {0, -1, 255, true},   {0, -1, 0, true},     // the upper end wraps to 65535
      {5, 0, 5, true},      {5, 0, 6, false},     {5, 0, 4, false},
      {0, 255, 255, true},  {255, 255, 255, true}, {200, -32768, 255, true},
      {0, -32768, 0, true}, {65535, 1, 0, false},  // upper end 0 wraps below the start
  };
  for (const Case& c : cases) {
    RANGE = c.range;
    BUF[1234] = c.index;
    // 77 is no case's index, so 77 left on the screen means nothing was copied.
    pc::VGA[1234] = 77;
    Point(1234 % 320, 1234 / 320, c.color);
    const uint8_t expected = c.copied ? c.index : 77;
    EXPECT_EQ(pc::VGA[1234], expected)
        << "Color " << c.color << " RANGE " << c.range << " index " << int(c.index);
  }
}

TEST_F(SweepTest, PointsOffTheScreenTouchNothing) {
  std::memset(BUF, 3, sizeof BUF);  // every pixel in band 0-16
  const std::pair<int32_t, int32_t> off[] = {{320, 0},   {-1, 1},    {0, 200},        {5, -1},
                                             {320, 199}, {-320, 1},  {1 << 30, 1},    {0, -200}};
  for (auto [x, y] : off) Point(x, y, 0);
  for (int offset = 0; offset < vga::kScreenBytes; ++offset) ASSERT_EQ(pc::VGA[offset], 0) << offset;
  Point(319, 199, 0);
  EXPECT_EQ(pc::VGA[63999], 3);
}

TEST_F(SweepTest, APassInWhichEveryIndexIsInBandCopiesTheWholePicture) {
  // i·7 mod 17 stays within 0 to 16, the band [0, 16] at start 0 and RANGE 16.
  for (int i = 0; i < 64000; ++i) BUF[i] = static_cast<uint8_t>(i * 7 % 17);
  for (int16_t size = 320; size >= 1; --size) Draw(size, 0);
  EXPECT_EQ(std::memcmp(pc::VGA, BUF, sizeof BUF), 0);
}

TEST_F(SweepTest, PassesRevealBandsInOrderAndTheLastLeavesTheScreenEqualToTheBuffer) {
  for (int i = 0; i < 64000; ++i) BUF[i] = static_cast<uint8_t>(i * 31 % 256);
  std::memset(pc::VGA, 0xEE, vga::kScreenBytes);  // 238: outside the early bands, then inside
  // The starts are 0, 16, … 240: 16 passes.
  for (int16_t j = 0; j < 256; j = static_cast<int16_t>(j + RANGE)) {
    for (int16_t size = 320; size >= 1; --size) Draw(size, j);
    for (int offset = 0; offset < 64000; ++offset) {
      // Passes add up: after start j, every index up to j + 16 is on the screen, the lower ones
      // from earlier passes.
      const uint8_t expected = BUF[offset] <= j + RANGE ? BUF[offset] : 0xEE;
      ASSERT_EQ(pc::VGA[offset], expected) << "band start " << j << " offset " << offset;
    }
  }
}

}  // namespace
