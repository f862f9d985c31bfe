// Helpers for the converter's tests: pictures made on the spot, runs of bandsweep-raw, and ways
// to look at what it wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <vips/vips8>

#include "tests/support/png_reader.h"
#include "tests/support/tool_run.h"
#include "tools/raw/decode/image_loader.h"
#include "tools/raw/encode/raw_picture.h"
#include "tools/raw/fit/colour.h"

namespace raw_testing {

// An 8-bit RGB picture painted by a function of the pixel position.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  raw::Rgb8 At(int x, int y) const;
};
RgbPicture Paint(int width, int height, const std::function<raw::Rgb8(int x, int y)>& colour);

// The picture as the decoder hands it over: RGBA, fully opaque.
raw::RgbaImage Opaque(const RgbPicture& picture);

// Writes the picture as a PNG file.
void WritePng(const std::filesystem::path& path, const RgbPicture& picture);

// Writes the picture in the format its name's ending says (with libvips' options after it, as
// "x.jpg[Q=95]"), after an optional change (a colour profile, an orientation tag, alpha...).
void WriteImage(const std::filesystem::path& path, const RgbPicture& picture,
                const std::function<vips::VImage(vips::VImage)>& change = nullptr);

using testing_support::ToolRun;
// Runs bandsweep-raw with these words in the given folder.
ToolRun RunTool(const std::vector<std::string>& words, const std::filesystem::path& folder);

// A file's bytes.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// A RAW file as it stands; fails the test if it is not one.
raw::RawPicture ReadRaw(const std::filesystem::path& path);

// The picture as the screen shows it: each index through the colour table's 6 bits.
RgbPicture Shown(const raw::RawPicture& picture);

// Peak signal-to-noise ratio of b against a, in dB, over all three components.
double Psnr(const RgbPicture& a, const RgbPicture& b);

// Every file in the folder with its bytes, for checking that a failed run changed nothing.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::filesystem::path& folder);

using testing_support::PngContents;
using testing_support::ReadPng;

}  // namespace raw_testing
