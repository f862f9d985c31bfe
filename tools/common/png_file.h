// Pictures as PNG files, encoded in memory so that they go out through an OutputFile.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tools {

// An 8-bit indexed PNG: PLTE holds the 256 colours of palette (red, green, blue) as given and
// the pixels keep their indices, rows one after another. Throws ToolError.
std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const uint8_t> palette);

// An 8-bit truecolour PNG of red, green, blue pixels. Throws ToolError.
std::vector<uint8_t> EncodeRgbPng(int width, int height, std::span<const uint8_t> rgb);

}  // namespace tools
