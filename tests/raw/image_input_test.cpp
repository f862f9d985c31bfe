// The converter's image input: the formats it reads, orientation tags, colour profiles, and files
// that must be refused at once, before they cost time or memory.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "tests/raw/tool_support.h"
#include "tests/support/temp_folder.h"
#include "tools/raw/decode/vips_session.h"

// The HEIC encoder that makes this test's pictures keeps one allocation for the life of the
// process; the leak checker of the sanitizer build would blame it on us.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace {

using raw_testing::Paint;
using raw_testing::Psnr;
using raw_testing::RgbPicture;
using raw_testing::RunTool;
using vips::VImage;

// Smooth colours well inside sRGB, at the screen's own size, so --fit stretch keeps every
// pixel and only the palette loses anything.
RgbPicture Colours() {
  return Paint(320, 200, [](int x, int y) {
    return raw::Rgb8{static_cast<uint8_t>(40 + x / 2), static_cast<uint8_t>(200 - y / 2 - x / 8),
                     static_cast<uint8_t>(60 + y / 2 + x / 8)};
  });
}

// The picture the converter made, as the screen shows it.
RgbPicture Converted(const testing_support::TempFolder& folder, const std::string& image,
                     const std::string& fit = "stretch") {
  const raw_testing::ToolRun run =
      RunTool({"to-raw", image, "out.raw", "--fit", fit}, folder.path());
  EXPECT_EQ(run.exit_code, 0) << image << ": " << run.error_output;
  EXPECT_EQ(run.error_output, "");
  return raw_testing::Shown(raw_testing::ReadRaw(folder.path() / "out.raw"));
}

VImage As16Bit(VImage image) {
  return (image.cast(VIPS_FORMAT_USHORT) * 257)
      .cast(VIPS_FORMAT_USHORT)
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

VImage AsGrey16(VImage image) { return As16Bit(image).colourspace(VIPS_INTERPRETATION_GREY16); }

struct FormatCase {
  const char* name;
  const char* file;          // with libvips' saving options
  VImage (*change)(VImage);  // made of the colours before saving, if anything
  double least_psnr;         // against the colours (in grey, against their grey)
};

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, ReadAsTheyAreShown) {
  const FormatCase& c = GetParam();
  testing_support::TempFolder folder;
  RgbPicture expected = Colours();
  const auto path = folder.path() / c.file;
  raw_testing::WriteImage(path, expected, [&](VImage image) {
    if (c.change) image = c.change(image);
    return image;
  });
  if (c.change == AsGrey16) {
    // The grey the converter should show: the same picture, brought to grey by libvips.
    for (size_t i = 0; i < expected.rgb.size(); i += 3) {
      const double luma = 0.2126 * raw::SrgbToLinear(expected.rgb[i]) +
                          0.7152 * raw::SrgbToLinear(expected.rgb[i + 1]) +
                          0.0722 * raw::SrgbToLinear(expected.rgb[i + 2]);
      expected.rgb[i] = expected.rgb[i + 1] = expected.rgb[i + 2] =
          raw::LinearToSrgb(static_cast<float>(luma));
    }
  }
  const std::string name = path.filename().string();
  const std::string file = name.substr(0, name.find('['));
  EXPECT_GT(Psnr(expected, Converted(folder, file)), c.least_psnr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Formats,
                         testing::Values(FormatCase{"Png", "a.png", nullptr, 38},
                                         FormatCase{"Png16", "a.png", As16Bit, 38},
                                         FormatCase{"Jpeg", "a.jpg[Q=95]", nullptr, 34},
                                         FormatCase{"Gif", "a.gif", nullptr, 30},
                                         FormatCase{"WebP", "a.webp[lossless]", nullptr, 38},
                                         FormatCase{"Tiff", "a.tif", nullptr, 38},
                                         FormatCase{"Ppm", "a.ppm", nullptr, 38},
                                         // 16-bit PNM once crashed the decoder.
                                         FormatCase{"Ppm16", "a.ppm", As16Bit, 38},
                                         FormatCase{"Pgm16", "a.pgm", AsGrey16, 38}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                           return std::string(info.param.name);
                         });

// HEIC and AVIF, where this machine's libheif has an encoder to make the file with.
TEST(Formats, HeicAndAvifWhereTheirEncodersAreInstalled) {
  for (const char* file : {"a.heic[Q=90]", "a.avif[Q=90]"}) {
    testing_support::TempFolder folder;
    const RgbPicture colours = Colours();
    try {
      raw::StartVips();
      VImage::new_from_memory(const_cast<uint8_t*>(colours.rgb.data()), colours.rgb.size(), 320,
                              200, 3, VIPS_FORMAT_UCHAR)
          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
          .write_to_file((folder.path() / file).c_str());
    } catch (const vips::VError& error) {
      vips_error_clear();
      std::cout << file << ": no encoder here (" << error.what() << ")\n";
      continue;
    }
    const std::string name = std::string(file).substr(0, std::string(file).find('['));
    EXPECT_GT(Psnr(colours, Converted(folder, name)), 30) << name;
  }
}

// Four quadrants, red, green, blue and white from the top-left, stored with an orientation tag.
struct OrientationCase {
  int orientation;
  raw::Rgb8 top_left, top_right, bottom_left, bottom_right;  // as a viewer shows it
};

constexpr raw::Rgb8 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

RgbPicture Quadrants() {
  return Paint(320, 200, [](int x, int y) {
    return y < 100 ? (x < 160 ? kRed : kGreen) : (x < 160 ? kBlue : kWhite);
  });
}

void WriteWithOrientation(const std::filesystem::path& path, int orientation) {
  raw_testing::WriteImage(path, Quadrants(), [=](VImage image) {
    image = image.copy();
    image.set(VIPS_META_ORIENTATION, orientation);
    return image;
  });
}

bool Near(raw::Rgb8 a, raw::Rgb8 b) {
  return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

class Orientations : public testing::TestWithParam<OrientationCase> {};

// Phones store a picture as the sensor saw it and tag how to turn it upright.
TEST_P(Orientations, TurnPicturesUpright) {
  const OrientationCase& c = GetParam();
  testing_support::TempFolder folder;
  WriteWithOrientation(folder.path() / "a.jpg[Q=95]", c.orientation);
  const RgbPicture shown = Converted(folder, "a.jpg");
  EXPECT_TRUE(Near(shown.At(80, 50), c.top_left));
  EXPECT_TRUE(Near(shown.At(240, 50), c.top_right));
  EXPECT_TRUE(Near(shown.At(80, 150), c.bottom_left));
  EXPECT_TRUE(Near(shown.At(240, 150), c.bottom_right));
}

INSTANTIATE_TEST_SUITE_P(Tags, Orientations,
                         testing::Values(OrientationCase{1, kRed, kGreen, kBlue, kWhite},
                                         OrientationCase{2, kGreen, kRed, kWhite, kBlue},
                                         OrientationCase{3, kWhite, kBlue, kGreen, kRed},
                                         OrientationCase{6, kBlue, kRed, kWhite, kGreen},
                                         OrientationCase{8, kGreen, kWhite, kRed, kBlue}));

// Turned a quarter round, a landscape picture is a portrait one: shown whole, it stands
// between bars (200 x 320 at 4:3 is 150 x 200 screen pixels).
TEST(Orientations, SidewaysPictureFitsAsAPortrait) {
  testing_support::TempFolder folder;
  WriteWithOrientation(folder.path() / "a.jpg[Q=95]", 6);
  const RgbPicture shown = Converted(folder, "a.jpg", "contain");
  EXPECT_EQ(shown.At(84, 100), (raw::Rgb8{0, 0, 0}));
  EXPECT_EQ(shown.At(235, 100), (raw::Rgb8{0, 0, 0}));
  EXPECT_TRUE(Near(shown.At(120, 50), kBlue));
  EXPECT_TRUE(Near(shown.At(200, 150), kGreen));
}

// An RGB colour profile made from its primaries and tone curve, as an ICC file.
std::filesystem::path WriteProfile(const std::filesystem::path& path, cmsCIExyYTRIPLE primaries,
                                   cmsToneCurve* curve) {
  cmsCIExyY white = {0.3127, 0.3290, 1.0};  // D65
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSaveProfileToFile(profile, path.c_str());
  cmsCloseProfile(profile);
  cmsFreeToneCurve(curve);
  return path;
}

std::filesystem::path DisplayP3(const std::filesystem::path& folder) {
  const double srgb_curve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return WriteProfile(folder / "p3.icc", {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                      cmsBuildParametricToneCurve(nullptr, 4, srgb_curve));
}

std::filesystem::path AdobeRgb(const std::filesystem::path& folder) {
  return WriteProfile(folder / "adobe.icc", {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                      cmsBuildGamma(nullptr, 563.0 / 256));
}

struct ProfileCase {
  const char* name;
  std::filesystem::path (*profile)(const std::filesystem::path& folder);
  const char* file;
};

class Profiles : public testing::TestWithParam<ProfileCase> {};

// A photo in a wider colour space carries its profile; read as sRGB numbers, its colours would
// come out dull.
TEST_P(Profiles, BringColoursToSrgb) {
  const ProfileCase& c = GetParam();
  testing_support::TempFolder folder;
  const std::string profile = c.profile(folder.path()).string();
  raw_testing::WriteImage(folder.path() / c.file, Colours(), [&](VImage image) {
    return image.icc_transform(profile.c_str(), VImage::option()->set("input_profile", "srgb"));
  });
  const std::string name = std::string(c.file).substr(0, std::string(c.file).find('['));
  const VImage stored =
      VImage::new_from_source(vips::VSource::new_from_file((folder.path() / name).c_str()), "");
  ASSERT_TRUE(stored.get_typeof(VIPS_META_ICC_NAME));
  // The numbers as stored are far from the colours, so reading them as sRGB would fail here.
  RgbPicture numbers = Colours();
  const VImage stored_bytes = stored.cast(VIPS_FORMAT_UCHAR).copy_memory();
  const auto* data = static_cast<const uint8_t*>(stored_bytes.data());
  numbers.rgb.assign(data, data + numbers.rgb.size());
  ASSERT_LT(Psnr(Colours(), numbers), 30);

  EXPECT_GT(Psnr(Colours(), Converted(folder, name)), 34);
}

INSTANTIATE_TEST_SUITE_P(Cases, Profiles,
                         testing::Values(ProfileCase{"DisplayP3Jpeg", DisplayP3, "a.jpg[Q=95]"},
                                         ProfileCase{"AdobeRgbPng", AdobeRgb, "a.png"},
                                         ProfileCase{"AdobeRgbTiff", AdobeRgb, "a.tif"}),
                         [](const testing::TestParamInfo<ProfileCase>& info) {
                           return std::string(info.param.name);
                         });

// Files that could cost unbounded time or memory: each is one line and exit status 2 at once.
struct BoundCase {
  const char* name;
  std::vector<std::string> words;
  void (*make)(const testing_support::TempFolder& folder);
  const char* message_part;
};

class Bounded : public testing::TestWithParam<BoundCase> {};

TEST_P(Bounded, RefusedAtOnce) {
  const BoundCase& c = GetParam();
  testing_support::TempFolder folder;
  if (c.make) c.make(folder);
  const raw_testing::ToolRun run = RunTool(c.words, folder.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.error_output.find('\n'), run.error_output.size() - 1) << run.error_output;
  EXPECT_NE(run.error_output.find(c.message_part), std::string::npos) << run.error_output;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

void MakeFifo(const testing_support::TempFolder& folder) {
  ASSERT_EQ(mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
}

void MakeSparseFile(const testing_support::TempFolder& folder) {
  std::filesystem::resize_file(folder.Write("big.jpg", {0xff, 0xd8, 0xff}), 3LL << 30);
}

std::vector<uint8_t> Bytes(const std::string& text, size_t extra_zeros = 0) {
  // Sized once, then filled: GCC 12 at -O3 takes a resize after the copy for an overflow.
  std::vector<uint8_t> bytes(text.size() + extra_zeros, 0);
  std::copy(text.begin(), text.end(), bytes.begin());
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bounded,
    testing::Values(
        BoundCase{"Device", {"to-raw", "/dev/zero", "out"}, nullptr, "not a regular file"},
        BoundCase{"FifoWithNoWriter", {"to-raw", "fifo", "out"}, MakeFifo, "not a regular file"},
        BoundCase{"FifoToPng", {"to-png", "fifo", "out"}, MakeFifo, "not a regular file"},
        BoundCase{
            "SparseThreeGigabytes", {"to-raw", "big.jpg", "out"}, MakeSparseFile, "file too large"},
        BoundCase{"HeaderClaimsTooMuch",
                  {"pair", "huge.ppm", "huge.ppm", "-o", "out"},
                  [](const testing_support::TempFolder& folder) {
                    folder.Write("huge.ppm", Bytes("P6\n30000 30000\n255\n", 100));
                  },
                  "image too large"},
        BoundCase{"HeaderClaimsMoreThanTheFileHolds",
                  {"to-raw", "cut.ppm", "out"},
                  [](const testing_support::TempFolder& folder) {
                    folder.Write("cut.ppm", Bytes("P6\n8000 8000\n255\n", 100));
                  },
                  "damaged"},
        // Once made the decoder spin for ever; Radiance pictures are not read any more.
        BoundCase{"RadianceHdr",
                  {"to-raw", "t.hdr", "out"},
                  [](const testing_support::TempFolder& folder) {
                    std::vector<uint8_t> bytes =
                        Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 64\n");
                    bytes.insert(bytes.end(), {2, 2, 0, 64, 138, 5});
                    folder.Write("t.hdr", bytes);
                  },
                  "not an image of a kind"}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

}  // namespace
