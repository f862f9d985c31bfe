// RAW pictures out as PNG: the same indices, the palette as the screen shows it.
#include <gtest/gtest.h>
#include <png.h>

#include "tests/raw/tool_support.h"
#include "tests/support/temp_folder.h"
#include "tools/raw/encode/raw_picture.h"

namespace {

struct PaletteCase {
  const char* name;
  uint8_t (*byte)(int i);  // palette byte i of 768
};

class ToPng : public testing::TestWithParam<PaletteCase> {};

TEST_P(ToPng, KeepsEveryIndexAndShowsThePalette) {
  raw::RawPicture picture;
  for (int k = 0; k < 3 * 256; ++k) picture.palette[k] = GetParam().byte(k);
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
    const raw::Rgb8 c = raw::ColourAt(picture.palette, k);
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
  raw::SetColourAt(picture.palette, 1, {252, 0, 0});
  raw::SetColourAt(picture.palette, 2, {0, 0, 252});
  raw::SetColourAt(picture.palette, 3, {0, 252, 0});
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

// An image given where a RAW picture belongs is refused with a hint, even when it is long
// enough to pass for one.
struct ImageInsteadCase {
  const char* name;
  const char* file;  // made by libvips; BMP by hand
  const char* format;
};

class ImageInsteadOfRaw : public testing::TestWithParam<ImageInsteadCase> {};

TEST_P(ImageInsteadOfRaw, IsRefusedWithAHint) {
  const ImageInsteadCase& c = GetParam();
  testing_support::TempFolder folder;
  // Noise, so that every format takes more than a RAW picture's 64,800 bytes.
  const raw_testing::RgbPicture noise = raw_testing::Paint(300, 300, [](int x, int y) {
    uint32_t v = (x * 73856093u) ^ (y * 19349663u);
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return raw::Rgb8{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                     static_cast<uint8_t>(v >> 8)};
  });
  const std::string file = c.file;
  if (file == "a.bmp") {
    // The headers of a 24-bit bitmap of the noise's size (little-endian fields), then its rows.
    std::vector<uint8_t> bytes(54);
    const auto put = [&](size_t at, uint32_t value) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<uint32_t>(54 + noise.rgb.size()));
    put(10, 54);
    put(14, 40);
    put(18, 300);
    put(22, 300);
    put(26, 1 | 24 << 16);  // one plane, 24 bits a pixel
    bytes.insert(bytes.end(), noise.rgb.begin(), noise.rgb.end());
    folder.Write(file, bytes);
  } else {
    raw_testing::WriteImage(folder.path() / file, noise);
  }
  const std::string name = file.substr(0, file.find('['));
  ASSERT_GE(std::filesystem::file_size(folder.path() / name), 64800u);

  const raw_testing::ToolRun run = raw_testing::RunTool({"to-png", name, "out.png"}, folder.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.error_output, "bandsweep-raw: \"" + name + "\": a " + c.format +
                                  " image, not a RAW picture (bandsweep-raw to-raw makes one "
                                  "from it)\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.png"));
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageInsteadOfRaw,
                         testing::Values(ImageInsteadCase{"Png", "a.png", "PNG"},
                                         ImageInsteadCase{"Jpeg", "a.jpg[Q=100]", "JPEG"},
                                         ImageInsteadCase{"Gif", "a.gif", "GIF"},
                                         ImageInsteadCase{"WebP", "a.webp[lossless]", "WebP"},
                                         ImageInsteadCase{"Tiff", "a.tif", "TIFF"},
                                         ImageInsteadCase{"Bmp", "a.bmp", "BMP"},
                                         ImageInsteadCase{"Ppm", "a.ppm", "PNM"}),
                         [](const testing::TestParamInfo<ImageInsteadCase>& info) {
                           return std::string(info.param.name);
                         });

// The program reads the first 64,800 bytes of a longer file; so does to-png, and says so.
TEST(ToPng, LongerFileReadsAsItsFirstBytesWithANote) {
  testing_support::TempFolder folder;
  raw::RawPicture picture;
  for (int i = 0; i < raw::kPixelBytes; ++i) picture.pixels[i] = static_cast<uint8_t>(i % 251);
  for (int k = 0; k < 256; ++k) {
    raw::SetColourAt(picture.palette, k, {static_cast<uint8_t>(k), 0, 0});
  }
  std::vector<uint8_t> bytes = raw::EncodeRaw(picture);
  folder.Write("exact.raw", bytes);
  bytes.resize(bytes.size() + 5000, 0xee);
  folder.Write("long.raw", bytes);

  ASSERT_EQ(raw_testing::RunTool({"to-png", "exact.raw", "exact.png"}, folder.path()).exit_code, 0);
  const raw_testing::ToolRun run =
      raw_testing::RunTool({"to-png", "long.raw", "long.png"}, folder.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.error_output.find('\n'), run.error_output.size() - 1) << run.error_output;
  EXPECT_NE(run.error_output.find("\"long.raw\": note: 69800 bytes"), std::string::npos)
      << run.error_output;
  EXPECT_EQ(raw_testing::ReadBytes(folder.path() / "long.png"),
            raw_testing::ReadBytes(folder.path() / "exact.png"));
}

}  // namespace
