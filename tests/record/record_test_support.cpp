/*
 * Builds two fixed test pictures and their palettes, writes them as RAW files, and gives the tests
 * ways to predict and read back what the recorder makes. A test writes pic1.raw and pic2.raw with
 * WriteTestPictures, runs the tool through RunRecorder, then compares its output with Rgb of the
 * pixels in an AsShown palette, the 6-bit colours the adapter keeps. ReadRawFrame and FileNames
 * read raw frames and output folders back.
 */
#include "tests/record/record_test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "tools/common/raw_file.h"

namespace record_test {

Palette8 FirstPalette() {
  Palette8 palette;
  for (int k = 0; k < 256; ++k) {
    // Each entry wraps modulo 256 through the cast: for k = 7 the blue is 7 * 37 = 259, stored as
    // 3.
    palette[3 * k] = static_cast<uint8_t>(k);
    palette[3 * k + 1] = static_cast<uint8_t>(255 - k);
    palette[3 * k + 2] = static_cast<uint8_t>(k * 37);
  }
  return palette;
}

Palette8 SecondPalette() {
  Palette8 palette;
  for (int k = 0; k < 256; ++k) {
    palette[3 * k] = static_cast<uint8_t>(k * 59);
    palette[3 * k + 1] = static_cast<uint8_t>(k);
    palette[3 * k + 2] = static_cast<uint8_t>(200);
  }
  return palette;
}

Pixels FirstPixels() {
  Pixels pixels(kPixels);
  for (int y = 0; y < kHeight; ++y) {
    // x + 2y wraps modulo 256, so (300, 100) gets index 244; every index appears on the screen.
    for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = static_cast<uint8_t>(x + 2 * y);
  }
  return pixels;
}

Pixels SecondPixels() {
  Pixels pixels(kPixels);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // (0, 0) gets 5 and (1, 0) gets 12: neighbouring pixels always differ.
      pixels[y * kWidth + x] = static_cast<uint8_t>(x * 7 + y * 13 + 5);
    }
  }
  return pixels;
}

void WritePicture(const std::string& path, const Palette8& palette, const Pixels& pixels) {
  std::vector<uint8_t> bytes = tools::EncodeRaw(palette, pixels).value();
  // The header is overwritten so that no test can depend on what it holds.
  std::fill_n(bytes.begin(), tools::kRawHeaderBytes, 'H');
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open or write throws rather than leaving a short file for the recorder to read.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteTestPictures(const ScratchFolder& folder) {
  WritePicture(folder / "pic1.raw", FirstPalette(), FirstPixels());
  WritePicture(folder / "pic2.raw", SecondPalette(), SecondPixels());
}

Palette8 AsShown(const Palette8& palette) {
  Palette8 shown;
  for (size_t k = 0; k < palette.size(); ++k) {
    // The low two bits are dropped, then the top bits are repeated below: 200 gives v = 50 and
    // 203; 0 and 255 come back unchanged.
    const int v = palette[k] >> 2;
    shown[k] = static_cast<uint8_t>((v << 2) | (v >> 4));
  }
  return shown;
}

RawFrame ReadRawFrame(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const std::optional<tools::RawFile> file = tools::DecodeRaw(bytes);
  // The whole file must decode and be exactly kRawFileBytes long; a file with extra bytes is
  // refused too.
  if (!file || bytes.size() != tools::kRawFileBytes) {
    throw std::runtime_error(path + ": not 64,800 bytes");
  }
  return {std::vector<uint8_t>(bytes.begin(), bytes.begin() + tools::kRawHeaderBytes),
          file->palette, file->pixels};
}

ToolRun RunRecorder(const std::vector<std::string>& words, bool stderr_on_pty, int columns) {
  // The tool is run from the test's working folder; tests pass -C to point it at their scratch
  // folder.
  return testing_support::RunTool(
      "bandsweep-record", words,
      {.folder = {}, .stderr_on_pty = stderr_on_pty, .pty_columns = columns});
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so names are sorted before tests compare them with expected
  // lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> Rgb(const Palette8& palette, const Pixels& pixels) {
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint8_t index : pixels) {
    // Each index picks three consecutive palette bytes, so the result is always three times the
    // pixel count.
    rgb.insert(rgb.end(), {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
  }
  return rgb;
}

}  // namespace record_test
