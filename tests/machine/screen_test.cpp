// The screen every display and recording is handed: its version follows what it shows, its
// palette is the colour table widened, and the monitor's box is 4:3 wherever it is put.
#include "machine/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "machine/monitor.h"

namespace {

// A full screen of one palette index.
std::vector<uint8_t> Indices(uint8_t value) {
  return std::vector<uint8_t>(vga::kScreenBytes, value);
}

// Versions are compared with a fresh Screen's: all-zero indices with an all-zero colour table
// leave the screen at the starting version.
TEST(Screen, TheVersionChangesWhenTheIndicesOrTheColoursDoAndOnlyThen) {
  vga::Screen screen;
  vga::ColourTable colours{};
  screen.Update(Indices(0).data(), colours);
  EXPECT_EQ(screen.version(), vga::Screen().version()) << "black is black";

  screen.Update(Indices(1).data(), colours);
  const uint32_t drawn = screen.version(), colours_drawn = screen.colours_version();
  EXPECT_NE(drawn, vga::Screen().version());
  // The same indices and colours again change nothing.
  screen.Update(Indices(1).data(), colours);
  EXPECT_EQ(screen.version(), drawn) << "the same picture again";

  // Changing one colour entry bumps both the version and colours_version.
  colours[7] = {1, 2, 3};
  screen.Update(Indices(1).data(), colours);
  EXPECT_NE(screen.version(), drawn);
  EXPECT_NE(screen.colours_version(), colours_drawn);

  const uint32_t coloured = screen.colours_version();
  std::vector<uint8_t> one_pixel = Indices(1);
  // Only the last pixel changes, so colours_version must stay while the indices take the new
  // value.
  one_pixel[vga::kScreenBytes - 1] = 2;
  screen.Update(one_pixel.data(), colours);
  EXPECT_EQ(screen.colours_version(), coloured) << "the colours stayed";
  EXPECT_EQ(screen.indices().back(), 2);
}

TEST(Screen, TwoScreensOfOneVersionShowTheSamePicture) {
  vga::Screen a, b;
  vga::ColourTable colours{};
  a.Update(Indices(5).data(), colours);
  b.Update(Indices(6).data(), colours);
  EXPECT_NE(a.version(), b.version());
  // A copy keeps its source's version and shows the same picture.
  vga::Screen copy = a;
  EXPECT_EQ(copy.version(), a.version());
  EXPECT_TRUE(copy.SamePicture(a));
}

TEST(Screen, ThePaletteIsEveryColourWidened) {
  vga::ColourTable colours{};
  for (size_t k = 0; k < colours.size(); ++k) {
    // k % 64 and 63 - k % 64 stay within six bits, so every entry is a value the table can hold.
    colours[k] = {uint8_t(k % 64), uint8_t(63 - k % 64), uint8_t(k / 4)};
  }
  vga::Screen screen;
  screen.Update(Indices(0).data(), colours);
  for (size_t k = 0; k < colours.size(); ++k) {
    // The palette is flat, three bytes (r, g, b) for each entry.
    EXPECT_EQ(screen.palette()[3 * k], vga::Expand6To8(colours[k].r)) << k;
    EXPECT_EQ(screen.palette()[3 * k + 1], vga::Expand6To8(colours[k].g)) << k;
    EXPECT_EQ(screen.palette()[3 * k + 2], vga::Expand6To8(colours[k].b)) << k;
  }
}

// Boxes are {x, y, width, height}. For 1920x1080 the height limits: 1080 × 4/3 = 1440 wide, x =
// (1920 − 1440)/2 = 240. For 1080x1920 the width limits: 810 high, y = (1920 − 810)/2 = 555. For
// 100x100 the spare 25 rows split as 12 above and 13 below.
TEST(PictureBox, TheLargest43BoxCentred) {
  const struct {
    int width, height;
    vga::Box box;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},        // 4:3 itself
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {1080, 1920, {0, 555, 1080, 810}},   // tall: bars above and below
      {100, 100, {0, 12, 100, 75}},
      {7, 3, {1, 0, 4, 3}},   // 4 of 7 columns: the spare one on the right
      {10, 1, {4, 0, 1, 1}},  // 1.33 rounds to 1
      {1, 1, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vga::PictureBox(c.width, c.height), c.box) << c.width << "x" << c.height;
  }
}

// Every size from 1x1 to 200x200: the box fills one whole dimension, stays inside, and |3w − 4h| ≤
// 3 keeps it within rounding of 4:3. For 10x1, the 1x1 box gives |3 − 4| = 1.
TEST(PictureBox, IsWithinTheOutputAndAsNear43AsWholePixelsGo) {
  for (int width = 1; width <= 200; ++width) {
    for (int height = 1; height <= 200; ++height) {
      const vga::Box box = vga::PictureBox(width, height);
      ASSERT_TRUE(box.width == width || box.height == height) << width << "x" << height;
      ASSERT_LE(box.x + box.width, width);
      ASSERT_LE(box.y + box.height, height);
      // ASSERT stops at the first bad size rather than reporting thousands of failures.
      ASSERT_LE(std::abs(box.width * 3 - box.height * 4), 3) << width << "x" << height;
    }
  }
}

}  // namespace
