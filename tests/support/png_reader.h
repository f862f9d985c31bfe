// Reads a PNG as it is stored, without any transformation, for checking what the tools wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

struct PngContents {
  int width = 0, height = 0, bit_depth = 0, colour_type = 0;
  std::vector<uint8_t> palette;                      // PLTE, red, green, blue an entry
  std::vector<uint8_t> pixels;                       // rows one after another, as stored
  int pixels_per_unit_x = 0, pixels_per_unit_y = 0;  // pHYs; 0 without one
};

// Throws std::runtime_error when the file is no readable PNG.
PngContents ReadPng(const std::filesystem::path& path);

}  // namespace testing_support
