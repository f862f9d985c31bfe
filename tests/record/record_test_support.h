// Helpers for the recorder's tests: a scratch folder, small test pictures, running the recorder
// as a user would, and reading back what it wrote.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"

namespace record_test {

inline constexpr int kWidth = 320, kHeight = 200, kPixels = kWidth * kHeight;

using Palette8 = std::array<uint8_t, 768>;
using Pixels = std::vector<uint8_t>;

// A folder of its own for each test, removed afterwards; folder / "name" is a path in it.
using ScratchFolder = testing_support::TempFolder;
inline std::string operator/(const ScratchFolder& folder, const std::string& name) {
  return (folder.path() / name).string();
}

// Test pictures: 256 distinct colours each, and every index on the screen.
Palette8 FirstPalette();
Palette8 SecondPalette();
Pixels FirstPixels();
Pixels SecondPixels();

// A RAW picture file, its header bytes all 'H' (the program skips them).
void WritePicture(const std::string& path, const Palette8& palette, const Pixels& pixels);
// pic1.raw and pic2.raw from the pictures above.
void WriteTestPictures(const ScratchFolder& folder);

// The colour table as the adapter keeps a picture's palette and shows it: 6 bits, widened.
Palette8 AsShown(const Palette8& palette);

struct RawFrame {
  std::vector<uint8_t> header;
  Palette8 palette;
  Pixels pixels;
};
RawFrame ReadRawFrame(const std::string& path);

using testing_support::ReadPng;
using testing_support::ToolRun;

// Runs bandsweep-record with these words. With stderr_on_pty its stderr is a terminal, columns
// wide when given.
ToolRun RunRecorder(const std::vector<std::string>& words, bool stderr_on_pty = false,
                    int columns = 0);

// Files in a folder, sorted by name.
std::vector<std::string> FileNames(const std::filesystem::path& folder);

// The RGB of index-coloured pixels, 3 bytes a pixel.
std::vector<uint8_t> Rgb(const Palette8& palette, const Pixels& pixels);

}  // namespace record_test
