// Retro colours: a fixed palette in place of one made for the photo, and ordered dithering.
#include <gtest/gtest.h>

#include <set>

#include "machine/vga.h"
#include "tests/raw/tool_support.h"
#include "tests/support/temp_folder.h"

namespace {

using raw_testing::Paint;
using raw_testing::ReadRaw;
using raw_testing::RunTool;

// The threshold of each place in the 8 x 8 Bayer matrix, written out as retro tools print it.
constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Mid grey through black and white: half the pixels of every 8 x 8 tile white, those whose
// threshold is in the upper half, the same in every tile across the screen.
TEST(OrderedDither, MidGreyIsTheBayerPatternOfBlackAndWhite) {
  testing_support::TempFolder folder;
  raw_testing::WritePng(folder.path() / "grey.png", Paint(320, 200, [](int, int) {
                          return raw::Rgb8{128, 128, 128};
                        }));
  folder.Write("bw.hex", {'0', '0', '0', '0', '0', '0', '\n', 'f', 'f', 'f', 'f', 'f', 'f', '\n'});
  const raw_testing::ToolRun run = RunTool({"to-raw", "grey.png", "grey.raw", "--fit", "stretch",
                                            "--palette", "bw.hex", "--dither=ordered"},
                                           folder.path());
  ASSERT_EQ(run.exit_code, 0) << run.error_output;
  const raw::RawPicture picture = ReadRaw(folder.path() / "grey.raw");
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const raw::Rgb8 shown = raw::ColourAt(picture.palette, picture.pixels[y * 320 + x]);
      const uint8_t expected = kBayer[y % 8][x % 8] >= 32 ? 255 : 0;
      ASSERT_EQ(shown, (raw::Rgb8{expected, expected, expected})) << x << ", " << y;
    }
  }
}

// --dither alone is error diffusion, as it was; =diffusion says the same.
TEST(OrderedDither, DitherAloneStillDiffusesTheError) {
  testing_support::TempFolder folder;
  raw_testing::WritePng(
      folder.path() / "ramp.png", Paint(320, 200, [](int x, int y) {
        return raw::Rgb8{static_cast<uint8_t>(x * 255 / 319), static_cast<uint8_t>(y), 100};
      }));
  for (const char* dither : {"--dither", "--dither=diffusion", "--dither=ordered"}) {
    ASSERT_EQ(
        RunTool({"to-raw", "ramp.png", std::string(dither + 2) + ".raw", dither}, folder.path())
            .exit_code,
        0);
  }
  const auto bytes = [&](const char* name) { return raw_testing::ReadBytes(folder.path() / name); };
  EXPECT_EQ(bytes("dither.raw"), bytes("dither=diffusion.raw"));
  EXPECT_NE(bytes("dither.raw"), bytes("dither=ordered.raw"));
}

// --palette vga: every colour of the picture's palette is one of the adapter's default colours,
// every one of them is there, dark to light.
TEST(FixedPalette, VgaGivesTheDefaultColours) {
  testing_support::TempFolder folder;
  raw_testing::WritePng(folder.path() / "photo.png", Paint(320, 200, [](int x, int y) {
                          return raw::Rgb8{static_cast<uint8_t>(x * 255 / 319),
                                           static_cast<uint8_t>(y * 255 / 199),
                                           static_cast<uint8_t>((x + y) % 256)};
                        }));
  const raw_testing::ToolRun run =
      RunTool({"to-raw", "photo.png", "vga.raw", "--palette", "vga"}, folder.path());
  ASSERT_EQ(run.exit_code, 0) << run.error_output;
  const raw::RawPicture picture = ReadRaw(folder.path() / "vga.raw");
  std::set<raw::Rgb8> defaults, got;
  for (const vga::Rgb6& c : vga::DefaultColours()) {
    defaults.insert({vga::Expand6To8(c.r), vga::Expand6To8(c.g), vga::Expand6To8(c.b)});
  }
  for (size_t i = 0; i < 256; ++i) {
    got.insert(raw::ColourAt(picture.palette, i));
    if (i > 0) {
      EXPECT_LE(raw::Luminance(raw::ColourAt(picture.palette, i - 1)),
                raw::Luminance(raw::ColourAt(picture.palette, i)));
    }
  }
  EXPECT_EQ(got, defaults);
}

}  // namespace
