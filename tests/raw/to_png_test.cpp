// RAW pictures out as PNG: the same indices, the palette as the screen shows it.
#include <gtest/gtest.h>
#include <png.h>

#include "tests/raw/tool_support.h"
#include "tests/support/temp_folder.h"
#include "tools/raw/raw_picture.h"

namespace {

struct PaletteCase {
  const char* name;
  uint8_t (*byte)(int i);  // palette byte i of 768
};

class ToPng : public testing::TestWithParam<PaletteCase> {};

TEST_P(ToPng, KeepsEveryIndexAndShowsThePalette) {
  raw::RawPicture picture;
  for (int k = 0; k < 256; ++k) {
    picture.palette[k] = {GetParam().byte(3 * k), GetParam().byte(3 * k + 1),
                          GetParam().byte(3 * k + 2)};
  }
  for (int i = 0; i < raw::kPixelBytes; ++i)
    picture.pixels[i] = static_cast<uint8_t>((i * 7 + i / 320 * 13) & 255);
  testing_support::TempFolder folder;
  folder.Write("in.raw", raw::EncodeRaw(picture));
  const raw_testing::ToolRun run =
      raw_testing::RunTool({"to-png", "in.raw", "out.png"}, folder.path());
  ASSERT_EQ(run.exit_code, 0) << run.error_output;

  const raw_testing::PngContents png = raw_testing::ReadPng(folder.path() / "out.png");
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.pixels, picture.pixels);
  ASSERT_EQ(png.palette.size(), 3 * 256u);
  for (int k = 0; k < 256; ++k) {
    const raw::Rgb8 c = picture.palette[k];
    const uint8_t* entry = &png.palette[3 * k];
    EXPECT_EQ((raw::Rgb8{entry[0], entry[1], entry[2]}),
              (raw::Rgb8{raw::Shown(c.r), raw::Shown(c.g), raw::Shown(c.b)}))
        << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, ToPng,
    testing::Values(
        // Bytes as this converter writes them: the PNG holds the very same palette.
        PaletteCase{"AsConverted",
                    [](int i) { return vga::Expand6To8(static_cast<uint8_t>((i * 5) % 64)); }},
        // Any bytes, as other tools write them: the PNG shows what the colour table makes of them.
        PaletteCase{"AnyBytes", [](int i) { return static_cast<uint8_t>(i * 37 + 11); }}),
    [](const testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

// --aspect: 320 x 240 as a 4:3 monitor shows it; rows stretch, columns stay as they are.
TEST(ToPngAspect, StretchesRowsToFourByThree) {
  raw::RawPicture picture;
  picture.palette[1] = {252, 0, 0};
  picture.palette[2] = {0, 0, 252};
  picture.palette[3] = {0, 252, 0};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      picture.pixels[y * 320 + x] = static_cast<uint8_t>(y < 100 ? (x < 160 ? 1 : 2) : 3);
  }
  testing_support::TempFolder folder;
  folder.Write("in.raw", raw::EncodeRaw(picture));
  ASSERT_EQ(
      raw_testing::RunTool({"to-png", "--aspect", "in.raw", "out.png"}, folder.path()).exit_code,
      0);

  const raw_testing::PngContents png = raw_testing::ReadPng(folder.path() / "out.png");
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 240);
  ASSERT_EQ(png.colour_type, PNG_COLOR_TYPE_RGB);
  const auto at = [&](int x, int y) {
    const uint8_t* p = &png.pixels[(y * 320 + x) * 3];
    return raw::Rgb8{p[0], p[1], p[2]};
  };
  // The edge between rows 99 and 100 moves to 120; away from it the colours are untouched.
  for (int y = 0; y < 240; ++y) {
    if (y >= 116 && y < 124) continue;
    for (int x = 0; x < 320; ++x) {
      const raw::Rgb8 expected =
          y < 120 ? (x < 160 ? raw::Rgb8{255, 0, 0} : raw::Rgb8{0, 0, 255}) : raw::Rgb8{0, 255, 0};
      ASSERT_EQ(at(x, y), expected) << x << ", " << y;
    }
  }
}

}  // namespace
