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

// Adds a pHYs chunk to an encoded PNG: per_unit_x pixels across take the room of per_unit_y down
// (the unit unknown, only the ratio counts), so viewers that read it show pixels of that shape.
void StatePixelShape(std::vector<uint8_t>& png, uint32_t per_unit_x, uint32_t per_unit_y);

// An 8-bit truecolour PNG of red, green, blue pixels. Throws ToolError.
std::vector<uint8_t> EncodeRgbPng(int width, int height, std::span<const uint8_t> rgb);

}  // namespace tools
