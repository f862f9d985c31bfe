// The sixel painter, read back with the same library's decoder.
#include "backends/terminal/sixel.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <vector>

namespace {

using host::FitSixel;
using host::SixelArea;

TEST(FitSixel, WholeMultiplesAtFourByThreeAboveTheLastRow) {
  struct Case {
    int cols, rows, cell_w, cell_h;
    SixelArea area;
  };
  for (const Case& c : std::vector<Case>{
           {100, 32, 8, 16, {10, 0, 640, 480}},    // twice the screen, centred across
           {80, 24, 10, 20, {24, 5, 320, 240}},    // room for 1.9 times: once, sharp
           {200, 80, 10, 20, {68, 27, 640, 480}},  // a huge terminal: twice at most
           {40, 12, 6, 12, {5, 0, 176, 132}},      // less than once: as large as fits
       }) {
    EXPECT_EQ(FitSixel(c.cols, c.rows, c.cell_w, c.cell_h), c.area)
        << c.cols << "x" << c.rows << " cells of " << c.cell_w << "x" << c.cell_h;
  }
}

// A terminal that lies about its size: the image stays the largest there is, inside the terminal.
TEST(FitSixel, SizesThatLieAreBounded) {
  for (const int cells : {65535, 1, 0, -5}) {
    for (const int px : {999999, 65535, 0}) {
      const SixelArea area = FitSixel(cells, cells, px, px);
      EXPECT_LE(area.width_px, 640) << cells << " " << px;
      EXPECT_EQ(area.width_px * 3, area.height_px * 4) << cells << " " << px;
      EXPECT_GE(area.left, 0) << cells << " " << px;
      EXPECT_GE(area.top, 0) << cells << " " << px;
    }
  }
  EXPECT_EQ(FitSixel(65535, 65535, 999999, 999999).width_px, 640);
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;  // 3 bytes an entry
};

// The one image in out, decoded.
Decoded Decode(const std::string& out) {
  const size_t begin = out.find("\x1bP");
  EXPECT_NE(begin, std::string::npos);
  std::string image = out.substr(begin);
  unsigned char *pixels = nullptr, *palette = nullptr;
  int colours = 0;
  Decoded d;
  EXPECT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(image.data()),
                             static_cast<int>(image.size()), &pixels, &d.width, &d.height, &palette,
                             &colours, nullptr),
            SIXEL_OK);
  d.indices.assign(pixels, pixels + d.width * d.height);
  d.palette.assign(palette, palette + 3 * colours);
  std::free(pixels);
  std::free(palette);
  return d;
}

TEST(SixelPainter, TheScreenAndItsColoursComeThroughAsTheyAre) {
  std::vector<uint8_t> screen(vga::kScreenBytes);
  for (int y = 0; y < vga::kHeight; ++y) {
    for (int x = 0; x < vga::kWidth; ++x) screen[y * vga::kWidth + x] = static_cast<uint8_t>(x ^ y);
  }
  vga::ColourTable colours{};
  for (int i = 0; i < 256; ++i) {
    colours[static_cast<size_t>(i)] = {uint8_t(i % 64), uint8_t(i / 4), uint8_t(63 - i % 64)};
  }
  host::SixelPainter painter;
  painter.Resize(100, 32, 8, 16);  // 640 x 480: each pixel 2 across, 2 or 3 down
  std::string out;
  vga::Screen shown;
  shown.Update(screen.data(), colours);
  ASSERT_TRUE(painter.Paint(shown, out));
  const Decoded d = Decode(out);
  ASSERT_EQ(d.width, 640);
  ASSERT_EQ(d.height, 480);
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 5) {
      const uint8_t index = screen[(y * 200 / 480) * vga::kWidth + x / 2];
      const auto& want = colours[index];
      const uint8_t* got = &d.palette[3 * d.indices[static_cast<size_t>(y) * 640 + x]];
      // Sixel colours are given in percent: within one percent of the table's colour.
      ASSERT_NEAR(got[0], vga::Expand6To8(want.r), 2) << x << "," << y;
      ASSERT_NEAR(got[1], vga::Expand6To8(want.g), 2) << x << "," << y;
      ASSERT_NEAR(got[2], vga::Expand6To8(want.b), 2) << x << "," << y;
    }
  }

  std::string again;
  shown.Update(screen.data(), colours);
  ASSERT_TRUE(painter.Paint(shown, again));
  EXPECT_EQ(again, "") << "an unchanged screen sends nothing";
  colours[0] = {1, 2, 3};
  shown.Update(screen.data(), colours);
  ASSERT_TRUE(painter.Paint(shown, again));
  EXPECT_NE(again.find("\x1bP"), std::string::npos) << "a new colour is a new image";
}

}  // namespace
