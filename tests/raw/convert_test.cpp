// Whole conversions through bandsweep-raw: quality, the shared palette, its order and its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <set>

#include "tests/raw/tool_support.h"
#include "tests/support/temp_folder.h"

namespace {

using raw_testing::Paint;
using raw_testing::Psnr;
using raw_testing::ReadRaw;
using raw_testing::RgbPicture;
using raw_testing::RunTool;
using raw_testing::Shown;

// A smooth picture with far more than 256 colours, at the screen's own size so --fit stretch
// leaves its pixels alone and the only loss is the palette's.
RgbPicture Gradient(double hue_shift) {
  return Paint(320, 200, [=](int x, int y) {
    const double u = x / 319.0, v = y / 199.0;
    const auto level = [](double t) { return static_cast<uint8_t>(std::lround(255 * t)); };
    return raw::Rgb8{level(u), level(0.5 + 0.5 * std::sin(6 * v + hue_shift) * (1 - u)),
                     level(v * (1 - 0.5 * u))};
  });
}

void ExpectRunOk(const raw_testing::ToolRun& run) {
  EXPECT_EQ(run.exit_code, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");
}

bool DarkToLight(const vga::Palette& palette) {
  for (size_t i = 1; i < 256; ++i) {
    if (raw::Luminance(raw::ColourAt(palette, i)) < raw::Luminance(raw::ColourAt(palette, i - 1))) {
      return false;
    }
  }
  return true;
}

TEST(Convert, GradientKeepsItsQualityWithAndWithoutDithering) {
  testing_support::TempFolder folder;
  const RgbPicture source = Gradient(0);
  raw_testing::WritePng(folder.path() / "gradient.png", source);
  ExpectRunOk(RunTool({"to-raw", "gradient.png", "plain.raw", "--fit", "stretch"}, folder.path()));
  ExpectRunOk(RunTool({"to-raw", "--dither", "--fit=stretch", "gradient.png", "dithered.raw"},
                      folder.path()));

  const raw::RawPicture plain = ReadRaw(folder.path() / "plain.raw");
  const raw::RawPicture dithered = ReadRaw(folder.path() / "dithered.raw");
  EXPECT_GT(Psnr(source, Shown(plain)), 33.0);
  EXPECT_GT(Psnr(source, Shown(dithered)), 31.0);
  EXPECT_NE(plain.pixels, dithered.pixels);
}

// Two pictures in different colours: one palette serves both well, and it runs dark to light.
TEST(Convert, PairSharesOnePaletteMadeFromBothPictures) {
  testing_support::TempFolder folder;
  const RgbPicture warm = Paint(320, 200, [](int x, int y) {
    return raw::Rgb8{static_cast<uint8_t>(55 + x * 200 / 319), static_cast<uint8_t>(y * 120 / 199),
                     20};
  });
  const RgbPicture cool = Paint(320, 200, [](int x, int y) {
    return raw::Rgb8{10, static_cast<uint8_t>(y * 200 / 199),
                     static_cast<uint8_t>(80 + x * 175 / 319)};
  });
  raw_testing::WritePng(folder.path() / "warm.png", warm);
  raw_testing::WritePng(folder.path() / "cool.png", cool);
  ExpectRunOk(RunTool({"pair", "warm.png", "cool.png", "-o", "made/here", "--fit", "stretch"},
                      folder.path()));

  const auto pic1 = folder.path() / "made/here/pic1.raw",
             pic2 = folder.path() / "made/here/pic2.raw";
  for (const auto& file : {pic1, pic2}) {
    const std::vector<uint8_t> bytes = raw_testing::ReadBytes(file);
    ASSERT_EQ(bytes.size(), 64800u) << file;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32), std::vector<uint8_t>(32, 0))
        << "header of " << file;
  }
  const raw::RawPicture first = ReadRaw(pic1), second = ReadRaw(pic2);
  EXPECT_EQ(first.palette, second.palette);
  EXPECT_TRUE(DarkToLight(first.palette));
  EXPECT_GT(Psnr(warm, Shown(first)), 35.0);
  EXPECT_GT(Psnr(cool, Shown(second)), 35.0);
}

// Dark to light over the whole palette, whatever the picture's hues.
TEST(Convert, LumaOrderRunsDarkToLight) {
  testing_support::TempFolder folder;
  const RgbPicture hues = Paint(320, 200, [](int x, int y) {
    const double angle = x / 320.0 * 6.2832, light = y / 199.0;
    const auto level = [&](double phase) {
      return static_cast<uint8_t>(std::lround(255 * light * (0.5 + 0.5 * std::cos(angle + phase))));
    };
    return raw::Rgb8{level(0), level(2.094), level(4.189)};
  });
  raw_testing::WritePng(folder.path() / "hues.png", hues);
  ExpectRunOk(RunTool({"to-raw", "hues.png", "hues.raw"}, folder.path()));
  EXPECT_TRUE(DarkToLight(ReadRaw(folder.path() / "hues.raw").palette));
}

// Patches of colours the colour table cannot hold exactly: each comes out as the nearest colour
// it can, in bytes that survive the loader's shift by two. With few colours, dark to light, the
// colours spread over the whole palette so that every band of the transition reveals some.
TEST(Convert, FewColoursShowAsTheNearestColoursTheTableHolds) {
  const std::vector<raw::Rgb8> patches = {{7, 130, 250}, {201, 3, 66}, {90, 90, 90}, {254, 254, 1}};
  testing_support::TempFolder folder;
  const RgbPicture source =
      Paint(320, 200, [&](int x, int y) { return patches[(x / 160) + 2 * (y / 100)]; });
  raw_testing::WritePng(folder.path() / "patches.png", source);
  ExpectRunOk(RunTool({"to-raw", "patches.png", "patches.raw", "--fit", "stretch"}, folder.path()));
  const raw::RawPicture picture = ReadRaw(folder.path() / "patches.raw");

  for (const uint8_t byte : picture.palette) EXPECT_EQ(raw::Shown(byte), byte);
  const RgbPicture shown = Shown(picture);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(shown.At(x, y), raw::Displayable(source.At(x, y))) << x << ", " << y;
    }
  }
  const std::set<uint8_t> used(picture.pixels.begin(), picture.pixels.end());
  EXPECT_EQ(used, (std::set<uint8_t>{0, 85, 170, 255}));
}

// Bars around a picture that does not fill the screen take the darkest colour.
TEST(Convert, ContainPutsBarsInTheDarkestColour) {
  testing_support::TempFolder folder;
  raw_testing::WritePng(folder.path() / "wide.png", Paint(400, 100, [](int x, int) {
                          return raw::Rgb8{200, static_cast<uint8_t>(100 + x / 4), 150};
                        }));
  ExpectRunOk(RunTool({"to-raw", "wide.png", "wide.raw", "--fit", "contain"}, folder.path()));
  const raw::RawPicture picture = ReadRaw(folder.path() / "wide.raw");
  // 4:1 on a 4:3 screen is 320 x 67 screen pixels, from row 66 to row 132.
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(picture.pixels[x], 0) << x;
    EXPECT_EQ(picture.pixels[199 * 320 + x], 0) << x;
    EXPECT_NE(picture.pixels[100 * 320 + x], 0) << x;
  }
  EXPECT_EQ(raw::ColourAt(picture.palette, 0), (raw::Rgb8{0, 0, 0}));
}

}  // namespace

namespace {

// A 1-bit PNG of one flat colour packs thousands of pixels into each byte of the file: it is a
// sound image all the same, not a damaged header.
TEST(Convert, AFlatOneBitPngIsNoDamagedImage) {
  testing_support::TempFolder folder;
  const auto path = folder.path() / "flat.png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, file);
  constexpr int kWidth = 3000, kHeight = 2000;
  png_set_IHDR(png, info, kWidth, kHeight, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  std::vector<png_byte> row(kWidth / 8, 0x00);
  for (int y = 0; y < kHeight; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  ASSERT_GT(static_cast<double>(kWidth) * kHeight / std::filesystem::file_size(path), 4096.0)
      << "the file must pack more pixels into a byte than deflate alone can";

  ExpectRunOk(RunTool({"to-raw", "flat.png", "flat.raw"}, folder.path()));
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "flat.raw"), 64800u);
}

}  // namespace
