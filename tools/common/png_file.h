// Pictures as PNG files, encoded in memory so that they go out through an OutputFile, or to the
// page. Nothing here throws, touches a file or keeps state, so the page's recorder builds it too,
// with a libpng that has no setjmp (see below).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/common/outcome.h"

namespace tools {

// An 8-bit indexed PNG: PLTE holds the 256 colours of palette (red, green, blue) as given and
// the pixels keep their indices, rows one after another. An sRGB chunk says what the colours are.
Outcome<std::vector<uint8_t>> EncodeIndexedPng(int width, int height,
                                               std::span<const uint8_t> indices,
                                               std::span<const uint8_t> palette);

// An 8-bit truecolour PNG of red, green, blue pixels, in sRGB.
Outcome<std::vector<uint8_t>> EncodeRgbPng(int width, int height, std::span<const uint8_t> rgb);

// Adds a pHYs chunk to an encoded PNG: per_unit_x pixels across take the room of per_unit_y down
// (the unit unknown, only the ratio counts), so viewers that read it show pixels of that shape.
void StatePixelShape(std::vector<uint8_t>& png, uint32_t per_unit_x, uint32_t per_unit_y);

// Where libpng is built without setjmp (the page's WebAssembly has none), a libpng error cannot
// come back to the encoder: it ends here, which must not return. The program that links such a
// libpng defines it (the page's module keeps the message for the page and stops the call).
[[noreturn]] void StopOnPngError(const char* message);

}  // namespace tools
