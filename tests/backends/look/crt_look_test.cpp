// The CRT look: its profile on flat colours, its brightness, and redrawing only changed lines.
#include "backends/look/crt_look.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "backends/look/srgb.h"
#include "settings/look.h"

namespace {

using look::ChangedRows;
using look::CrtLook;

// A drawn frame: width times height 32-bit pixels, row after row with no padding.
struct Picture {
  int width, height;
  std::vector<uint32_t> pixels;
};

// A fresh CrtLook draws the screen with every row marked changed, into a zeroed buffer whose
// stride is the width, so the whole picture is drawn.
Picture DrawWhole(const std::vector<uint8_t>& screen, const vga::Palette& colours, int width,
                  int height) {
  Picture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0)};
  CrtLook crt(width, height);
  crt.Draw(screen.data(), colours, ChangedRows().set(), picture.pixels.data(),
           static_cast<size_t>(width));
  return picture;
}

// The light of a 0xAARRGGBB pixel, as the eye weighs red, green and blue.
double Luminance(uint32_t pixel) {
  // Rec. 709 weights applied to linear light, with red, green and blue read from bits 16, 8 and 0;
  // the alpha byte is ignored.
  return 0.2126 * look::LinearOf(static_cast<uint8_t>(pixel >> 16)) +
         0.7152 * look::LinearOf(static_cast<uint8_t>(pixel >> 8)) +
         0.0722 * look::LinearOf(static_cast<uint8_t>(pixel));
}

double RowLuminance(const Picture& picture, int y) {
  double sum = 0;
  for (int x = 0; x < picture.width; ++x) {
    sum += Luminance(picture.pixels[static_cast<size_t>(y) * picture.width + x]);
  }
  return sum / picture.width;
}

double MeanLuminance(const Picture& picture) {
  double sum = 0;
  for (int y = 0; y < picture.height; ++y) sum += RowLuminance(picture, y);
  return sum / picture.height;
}

// All 256 entries hold the same colour, three components each, so any screen index draws that
// colour.
vga::Palette OneColour(uint8_t r, uint8_t g, uint8_t b) {
  vga::Palette colours{};
  for (size_t k = 0; k < 256; ++k) {
    colours[3 * k] = r;
    colours[3 * k + 1] = g;
    colours[3 * k + 2] = b;
  }
  return colours;
}

struct Flat {
  const char* name;
  uint8_t r, g, b;
};

class FlatColour : public testing::TestWithParam<Flat> {};

// 1200 rows: six picture rows to a screen line, so its middle and its edges are rows of their own.
constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
// The profile reads rows 2, 3 and 5 of each line, so it only holds while this works out to 6, as
// 1200 does over 200 lines.
constexpr int kRowsPerLine = kHeight / vga::kHeight;

// The rows at the middle of a line (between rows 2 and 3 of its six) and at its edges (rows 0
// and 5), averaged over lines away from the picture's top and bottom.
struct Profile {
  double middle = 0, edge = 0;
};

Profile ProfileOf(const Picture& picture) {
  Profile profile;
  int lines = 0;
  // Ten lines at the top and at the bottom are skipped; lines counts the lines summed, so the sums
  // become averages.
  for (int line = 10; line < vga::kHeight - 10; ++line, ++lines) {
    const int top = line * kRowsPerLine;
    profile.middle += (RowLuminance(picture, top + 2) + RowLuminance(picture, top + 3)) / 2;
    profile.edge += (RowLuminance(picture, top) + RowLuminance(picture, top + 5)) / 2;
  }
  profile.middle /= lines;
  profile.edge /= lines;
  return profile;
}

TEST_P(FlatColour, EachLineIsBrighterInItsMiddleAndThePictureKeepsItsBrightness) {
  const Flat flat = GetParam();
  // The index is arbitrary, since OneColour gives every index the same colour.
  const std::vector<uint8_t> screen(vga::kScreenBytes, 7);
  const Picture picture = DrawWhole(screen, OneColour(flat.r, flat.g, flat.b), kWidth, kHeight);
  const Profile profile = ProfileOf(picture);
  // A line's middle must be at least 5% brighter than its edges.
  EXPECT_GT(profile.middle, profile.edge * 1.05);

  // The luminance the flat colour would have with no scanline effect, taken from the same colour
  // packed as an opaque pixel.
  const double sharp = Luminance(0xFF000000u | flat.r << 16 | flat.g << 8 | flat.b);
  // The picture's mean stays within 25% of that, so the gaps between lines do not dim it much.
  EXPECT_GE(MeanLuminance(picture), 0.75 * sharp);
  EXPECT_LE(MeanLuminance(picture), 1.25 * sharp);
}

INSTANTIATE_TEST_SUITE_P(Colours, FlatColour,
                         testing::Values(Flat{"White", 255, 255, 255}, Flat{"Grey", 128, 128, 128},
                                         Flat{"DarkGrey", 40, 40, 40}, Flat{"Red", 200, 0, 0},
                                         Flat{"DimBlue", 0, 0, 90}, Flat{"Yellow", 250, 220, 60}),
                         [](const auto& info) { return info.param.name; });

TEST(CrtLook, DarkLinesLeaveDeeperGapsThanBrightOnes) {
  const std::vector<uint8_t> screen(vga::kScreenBytes, 0);
  const Profile dark = ProfileOf(DrawWhole(screen, OneColour(40, 40, 40), kWidth, kHeight));
  const Profile bright = ProfileOf(DrawWhole(screen, OneColour(230, 230, 230), kWidth, kHeight));
  // Relative to its middle, a dark line's edges must be lower than a bright line's by more than
  // 0.1.
  EXPECT_LT(dark.edge / dark.middle, bright.edge / bright.middle - 0.1);
}

TEST(CrtLook, BlackStaysBlack) {
  const std::vector<uint8_t> screen(vga::kScreenBytes, 0);
  for (uint32_t pixel : DrawWhole(screen, OneColour(0, 0, 0), 640, 480).pixels) {
    // Exact: full alpha and zero colour on every pixel.
    ASSERT_EQ(pixel, 0xFF000000u);
  }
}

struct Size {
  int width, height;
};

class ChangedLines : public testing::TestWithParam<Size> {};

// A picture drawn whole, then drawn again for a few changed lines, is the picture of the new
// screen drawn whole; and the rows drawn again are few.
TEST_P(ChangedLines, RedrawEqualsAWholeDrawing) {
  const auto [width, height] = GetParam();
  // The seed depends on the size, so every size gets its own fixed random screen and palette.
  std::mt19937 random(width * 7 + height);
  vga::Palette colours;
  for (auto& component : colours) component = static_cast<uint8_t>(random());
  std::vector<uint8_t> screen(vga::kScreenBytes);
  for (auto& index : screen) index = static_cast<uint8_t>(random());

  Picture picture = DrawWhole(screen, colours, width, height);
  ChangedRows changed;
  // The first line, the last line, a lone line and three adjacent lines, so the redraw meets the
  // picture's edges and lines next to each other.
  for (int line : {0, 1, 57, 120, 121, 122, 199}) {
    changed.set(static_cast<size_t>(line));
    for (int x = 0; x < vga::kWidth; x += 3) {
      screen[static_cast<size_t>(line) * vga::kWidth + x] = static_cast<uint8_t>(random());
    }
  }
  // A new CrtLook draws over the earlier picture, so the redraw must not depend on anything the
  // first CrtLook kept.
  CrtLook crt(width, height);
  const auto& runs =
      crt.Draw(screen.data(), colours, changed, picture.pixels.data(), static_cast<size_t>(width));
  // The comparison is exact, pixel by pixel.
  EXPECT_EQ(picture.pixels, DrawWhole(screen, colours, width, height).pixels);

  int drawn = 0;
  for (const auto& run : runs) drawn += run.count;
  EXPECT_GT(drawn, 0);
  // Each run covers count rows; the total must be positive and under a third of the picture, for
  // example under 400 rows at 1200.
  EXPECT_LT(drawn, height / 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChangedLines,
                         testing::Values(Size{320, 200}, Size{640, 480}, Size{1024, 768},
                                         Size{1600, 1200}, Size{333, 250}, Size{160, 120}));

TEST(CrtLook, NothingChangedDrawsNothing) {
  const std::vector<uint8_t> screen(vga::kScreenBytes, 3);
  std::vector<uint32_t> pixels(640 * 480, 0x12345678u);
  CrtLook crt(640, 480);
  EXPECT_TRUE(
      crt.Draw(screen.data(), OneColour(9, 9, 9), ChangedRows(), pixels.data(), 640).empty());
  // The sentinel fill shows that no pixel was written.
  EXPECT_EQ(pixels, std::vector<uint32_t>(640 * 480, 0x12345678u));
}

TEST(CrtLook, ComponentsGoWhereTheLayoutSays) {
  const std::vector<uint8_t> screen(vga::kScreenBytes, 0);
  std::vector<uint32_t> argb(640 * 480), abgr(640 * 480);
  CrtLook(640, 480).Draw(screen.data(), OneColour(250, 120, 10), ChangedRows().set(), argb.data(),
                         640);
  // Red and blue swap places and no fixed bits are set, so the top byte stays zero.
  CrtLook(640, 480, {.red_shift = 0, .green_shift = 8, .blue_shift = 16, .fixed_bits = 0})
      .Draw(screen.data(), OneColour(250, 120, 10), ChangedRows().set(), abgr.data(), 640);
  for (size_t k = 0; k < argb.size(); k += 97) {
    // The default output with its red and blue bytes exchanged and its top byte dropped; every
    // 97th pixel is compared.
    const uint32_t swapped = (argb[k] >> 16 & 0xFF) | (argb[k] & 0xFF00) | (argb[k] & 0xFF) << 16;
    ASSERT_EQ(abgr[k], swapped);
  }
}

TEST(Look, NamesAreExact) {
  EXPECT_EQ(look::LookNamed("sharp"), look::Look::kSharp);
  EXPECT_EQ(look::LookNamed("crt"), look::Look::kCrt);
  // The match is exact, so a different case, a trailing space, a newline or an empty name gives no
  // look.
  for (const char* other : {"", "CRT", "crt ", "soft", "sharp\n"}) {
    EXPECT_EQ(look::LookNamed(other), std::nullopt) << other;
  }
  // The first entry of kLookNames is sharp.
  EXPECT_EQ(look::kLookNames.front().second, look::Look::kSharp);  // the default
}

}  // namespace
