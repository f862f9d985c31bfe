/*
 * Builds test pictures in memory from a colour function, turns them into opaque RGBA or into image
 * files through libvips, runs bandsweep-raw in a folder, and reads back bytes, RAW pictures and
 * whole folder trees. Shown and Psnr work as a pair: Shown paints the screen's view of a RAW
 * picture at screen size, so Psnr can compare it byte for byte with a source painted at that size.
 */
#include "tests/raw/tool_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vips/vips8>

#include "tools/raw/decode/vips_session.h"

namespace raw_testing {

raw::Rgb8 RgbPicture::At(int x, int y) const {
  // Rows are width * 3 bytes. y is widened to size_t before the multiply. There is no bounds
  // check.
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

RgbPicture Paint(int width, int height, const std::function<raw::Rgb8(int x, int y)>& colour) {
  RgbPicture picture{width, height, {}};
  // Reserving width * height * 3 bytes up front means the inserts below never reallocate.
  picture.rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const raw::Rgb8 c = colour(x, y);
      picture.rgb.insert(picture.rgb.end(), {c.r, c.g, c.b});
    }
  }
  return picture;
}

raw::RgbaImage Opaque(const RgbPicture& picture) {
  raw::RgbaImage image{picture.width, picture.height, {}};
  // Each RGB triple is copied, then followed by an alpha of 255.
  for (size_t i = 0; i < picture.rgb.size(); i += 3) {
    image.rgba.insert(image.rgba.end(),
                      {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2], 255});
  }
  return image;
}

void WritePng(const std::filesystem::path& path, const RgbPicture& picture) {
  WriteImage(path, picture);
}

void WriteImage(const std::filesystem::path& path, const RgbPicture& picture,
                const std::function<vips::VImage(vips::VImage)>& change) {
  // libvips is started before any image is built.
  raw::StartVips();
  try {
    // copy() tags the three bands as sRGB before the optional change and the writer see them.
    vips::VImage image =
        vips::VImage::new_from_memory(const_cast<uint8_t*>(picture.rgb.data()), picture.rgb.size(),
                                      picture.width, picture.height, 3, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (change) image = change(image);
    image.write_to_file(path.c_str());
  } catch (const vips::VError& error) {
    // A libvips error fails the test with the path rather than leaving the function by an
    // exception.
    FAIL() << path << ": " << error.what();
  }
}

ToolRun RunTool(const std::vector<std::string>& words, const std::filesystem::path& folder) {
  return testing_support::RunTool("bandsweep-raw", words,
                                  {.folder = folder, .stderr_on_pty = false});
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

raw::RawPicture ReadRaw(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // A wrong size is recorded but does not stop the test. Bytes that DecodeRaw refuses give a
  // default RawPicture, so callers can still go on.
  EXPECT_EQ(bytes.size(), static_cast<size_t>(raw::kFileBytes)) << path;
  const auto picture = raw::DecodeRaw(bytes);
  return picture ? *picture : raw::RawPicture{};
}

RgbPicture Shown(const raw::RawPicture& picture) {
  return Paint(raw::kScreenWidth, raw::kScreenHeight, [&](int x, int y) {
    const raw::Rgb8 c = raw::ColourAt(picture.palette, picture.pixels[y * raw::kScreenWidth + x]);
    return raw::Rgb8{raw::Shown(c.r), raw::Shown(c.g), raw::Shown(c.b)};
  });
}

double Psnr(const RgbPicture& a, const RgbPicture& b) {
  EXPECT_EQ(a.rgb.size(), b.rgb.size());
  double squares = 0;
  // The loop stops at the shorter picture, while the mean divides by a's size.
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
    const double d = a.rgb[i] - b.rgb[i];
    squares += d * d;
  }
  const double mean = squares / static_cast<double>(a.rgb.size());
  // Identical pictures give 99 dB instead of dividing by zero. A mean squared difference of 6.5
  // gives 10 · log10(65025 / 6.5) ≈ 40 dB.
  return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

std::map<std::string, std::vector<uint8_t>> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  // The walk is recursive. Anything but a regular file is kept under its name plus "/" with no
  // bytes, so a new empty folder also changes the snapshot.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    if (!entry.is_regular_file()) {
      files[name + "/"] = {};
      continue;
    }
    files[name] = ReadBytes(entry.path());
  }
  return files;
}

}  // namespace raw_testing
