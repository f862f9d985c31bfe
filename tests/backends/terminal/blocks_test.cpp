// The half-block painter: where the picture goes, how pixels become cells, and that only changed
// cells are sent, checked on a model of the terminal.
#include "backends/terminal/blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/backends/terminal/screen_model.h"

namespace {

using host::BlockPainter;
using host::CellArea;
using host::FitCells;
using testing_support::ScreenModel;

TEST(FitCells, LargestCentredFourByThreeArea) {
  struct Case {
    int cols, rows;
    CellArea area;
  };
  for (const Case& c : std::vector<Case>{
           {80, 24, {8, 0, 64, 48}},     // rows limit: 48 pixels down, 64 across
           {120, 40, {7, 0, 106, 80}},   //
           {200, 30, {60, 0, 80, 60}},   // a wide terminal: bars left and right
           {40, 100, {0, 42, 40, 30}},   // a tall one: bars above and below
           {160, 60, {0, 0, 160, 120}},  // exactly 4:3
           {1, 1, {0, 0, 1, 1}},
       }) {
    EXPECT_EQ(FitCells(c.cols, c.rows), c.area) << c.cols << "x" << c.rows;
  }
}

TEST(FitCells, AlwaysInsideAndAsLargeAsFits) {
  for (int cols = 1; cols <= 300; cols += 7) {
    for (int rows = 1; rows <= 120; rows += 3) {
      const CellArea a = FitCells(cols, rows);
      ASSERT_GE(a.left, 0);
      ASSERT_GE(a.top, 0);
      ASSERT_LE(a.left + a.width, cols);
      ASSERT_LE(a.top + a.rows(), rows);
      // 4:3 to within a pixel, and one of the two sides fills the terminal.
      EXPECT_LE(std::abs(3 * a.width - 4 * a.height_px), 4) << cols << "x" << rows;
      EXPECT_TRUE(a.width == cols || a.height_px >= 2 * rows - 2) << cols << "x" << rows;
    }
  }
}

// A terminal of 65535 x 65535 cells: the picture four cells to a pixel across at most, centred,
// and painting it costs what that size costs.
TEST(FitCells, AHugeTerminalGetsAPictureOfBoundedSize) {
  const CellArea a = FitCells(65535, 65535);
  EXPECT_EQ(a.width, 4 * 320);
  EXPECT_EQ(a.height_px, 960);
  EXPECT_EQ(a.left, (65535 - a.width) / 2);
  EXPECT_EQ(a.top, (65535 - a.rows()) / 2);

  host::BlockPainter painter;
  painter.Resize(65535, 65535);
  std::vector<uint8_t> screen(vga::kScreenBytes, 1);
  vga::ColourTable colours{};
  colours[1] = {63, 0, 0};
  std::string out;
  vga::Screen shown;
  shown.Update(screen.data(), colours);
  painter.Paint(shown, out);
  EXPECT_LT(out.size(), size_t{64} << 20);
  const std::string first_cell =
      "\x1b[" + std::to_string(a.top + 1) + ";" + std::to_string(a.left + 1) + "H";
  EXPECT_NE(out.find(first_cell), std::string::npos) << "the first cell, where it belongs";
}

TEST(AxisSampler, EveryOutputAveragesExactlyWhatItCovers) {
  for (int source : {320, 200}) {
    for (int output = 1; output <= 2 * source; ++output) {
      const host::AxisSampler sampler(source, output);
      ASSERT_EQ(sampler.outputs(), output);
      std::vector<uint32_t> coverage(static_cast<size_t>(source), 0);
      for (int o = 0; o < output; ++o) {
        uint32_t sum = 0;
        for (auto* t = sampler.begin(o); t != sampler.end(o); ++t) {
          ASSERT_LT(t->source, source);
          sum += t->weight;
          coverage[t->source] += t->weight;
        }
        ASSERT_EQ(sum, sampler.total()) << source << "->" << output << " at " << o;
      }
      for (uint32_t c : coverage)
        ASSERT_EQ(c, static_cast<uint32_t>(output)) << source << "->" << output;
    }
  }
}

vga::ColourTable Colours(std::initializer_list<std::pair<int, vga::Rgb6>> entries) {
  vga::ColourTable table{};
  for (const auto& [index, rgb] : entries) table[static_cast<size_t>(index)] = rgb;
  return table;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;

class Painted : public ::testing::Test {
 protected:
  // Paints pixels onto a fresh cols x rows terminal and returns what it shows.
  ScreenModel PaintFresh(int cols, int rows, const std::vector<uint8_t>& pixels,
                         const vga::ColourTable& colours) {
    BlockPainter painter;
    painter.Resize(cols, rows);
    std::string out;
    vga::Screen shown;
    shown.Update(pixels.data(), colours);
    painter.Paint(shown, out);
    ScreenModel screen(cols, rows);
    screen.Feed(out);
    EXPECT_EQ(screen.unknown(), "");
    return screen;
  }

  // The screen of pixels_ and colours_ as they stand, as the machine hands it over.
  const vga::Screen& Shown() {
    screen_.Update(pixels_.data(), colours_);
    return screen_;
  }

  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(vga::kScreenBytes, 0);
  vga::ColourTable colours_ = Colours({{1, {63, 0, 0}}, {2, {0, 0, 63}}, {3, {63, 63, 63}}});
  vga::Screen screen_;
};

TEST_F(Painted, HalvesOfTheScreenLandOnTheirCells) {
  // 160 x 60 cells: exactly 4:3, two columns to a cell across, 5 rows to 3 half cells down.
  for (int y = 0; y < vga::kHeight; ++y) {
    for (int x = 0; x < vga::kWidth; ++x) pixels_[y * vga::kWidth + x] = y < 100 ? 1 : 2;
  }
  const ScreenModel top_bottom = PaintFresh(160, 60, pixels_, colours_);
  for (int col : {0, 80, 159}) {
    EXPECT_EQ(top_bottom.Upper(col, 0), kRed);
    EXPECT_EQ(top_bottom.Lower(col, 29), kRed);
    EXPECT_EQ(top_bottom.Upper(col, 30), kBlue);
    EXPECT_EQ(top_bottom.Lower(col, 59), kBlue);
  }
  for (int y = 0; y < vga::kHeight; ++y) {
    for (int x = 0; x < vga::kWidth; ++x) pixels_[y * vga::kWidth + x] = x < 160 ? 1 : 2;
  }
  const ScreenModel left_right = PaintFresh(160, 60, pixels_, colours_);
  for (int row : {0, 33, 59}) {
    EXPECT_EQ(left_right.Lower(79, row), kRed);
    EXPECT_EQ(left_right.Upper(80, row), kBlue);
  }
}

TEST_F(Painted, CellsAverageThePixelsTheyCover) {
  // Black and white columns, two to a cell: every cell is the grey between.
  for (int i = 0; i < vga::kScreenBytes; ++i) pixels_[i] = (i % 2) ? 3 : 0;
  const ScreenModel screen = PaintFresh(160, 60, pixels_, colours_);
  for (int row : {0, 17, 59}) {
    for (int col : {0, 99, 159}) {
      EXPECT_EQ(screen.Upper(col, row), 0x808080u);
      EXPECT_EQ(screen.Lower(col, row), 0x808080u);
    }
  }
}

TEST_F(Painted, TheAlternateScreenAroundThePictureIsBlack) {
  std::fill(pixels_.begin(), pixels_.end(), 1);
  const ScreenModel screen = PaintFresh(100, 30, pixels_, colours_);  // area: left 10, 80 wide
  EXPECT_EQ(screen.Upper(9, 5), kBlack);
  EXPECT_EQ(screen.Upper(10, 5), kRed);
  EXPECT_EQ(screen.Lower(89, 29), kRed);
  EXPECT_EQ(screen.Upper(90, 5), kBlack);
}

TEST_F(Painted, OnlyChangedCellsAreSentAndTheResultMatchesAFullPaint) {
  std::mt19937 random(6);
  for (const auto& [cols, rows] : std::vector<std::pair<int, int>>{{80, 24}, {123, 41}, {50, 60}}) {
    for (auto& p : pixels_) p = static_cast<uint8_t>(random() % 4);
    BlockPainter painter;
    painter.Resize(cols, rows);
    ScreenModel incremental(cols, rows);
    std::string out;
    painter.Paint(Shown(), out);
    incremental.Feed(out);

    out.clear();
    painter.Paint(Shown(), out);
    EXPECT_EQ(out, "") << "an unchanged screen sends nothing";

    for (int step = 0; step < 40; ++step) {
      // A few pixels, now and then a colour-table entry, as the run changes them.
      for (int k = 0; k < 20; ++k) pixels_[random() % vga::kScreenBytes] = random() % 4;
      if (step % 7 == 0) colours_[random() % 4] = {uint8_t(random() % 64), 9, uint8_t(step)};
      out.clear();
      const int before = incremental.cells_written();
      painter.Paint(Shown(), out);
      incremental.Feed(out);
      if (step % 7 != 0) {
        // 20 pixels change at most 20 cells wide by 2 rows tall each at these sizes.
        EXPECT_LE(incremental.cells_written() - before, 20 * 4) << cols << "x" << rows;
      }
    }
    const ScreenModel fresh = PaintFresh(cols, rows, pixels_, colours_);
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < cols; ++col) {
        ASSERT_EQ(incremental.Upper(col, row), fresh.Upper(col, row)) << col << "," << row;
        ASSERT_EQ(incremental.Lower(col, row), fresh.Lower(col, row)) << col << "," << row;
      }
    }
    EXPECT_EQ(incremental.unknown(), "");
  }
}

TEST_F(Painted, OnePixelOfTheSweepCostsAFewBytes) {
  BlockPainter painter;
  painter.Resize(120, 40);
  std::string out;
  painter.Paint(Shown(), out);
  pixels_[100 * vga::kWidth + 160] = 1;
  out.clear();
  painter.Paint(Shown(), out);
  EXPECT_GT(out.size(), 0u);
  EXPECT_LT(out.size(), 120u);
}

TEST_F(Painted, AResizeDrawsEverythingAgainAtTheNewSize) {
  std::fill(pixels_.begin(), pixels_.end(), 2);
  BlockPainter painter;
  painter.Resize(80, 24);
  std::string out;
  painter.Paint(Shown(), out);
  painter.Resize(60, 40);
  out.clear();
  painter.Paint(Shown(), out);
  ScreenModel screen(60, 40);  // a terminal that kept nothing of the old size
  screen.Feed(out);
  const CellArea area = FitCells(60, 40);  // 60 x 45 pixels: the last row's lower halves are black
  EXPECT_EQ(screen.Upper(area.left, area.top), kBlue);
  EXPECT_EQ(screen.Upper(area.left + area.width - 1, area.top + area.rows() - 1), kBlue);
  EXPECT_EQ(screen.Lower(area.left + area.width - 1, area.top + area.rows() - 1), kBlack);
  EXPECT_EQ(screen.Upper(0, 0), kBlack);
}

}  // namespace
