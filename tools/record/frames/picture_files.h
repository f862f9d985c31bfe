// One screen as a file's bytes: a RAW picture (what the program itself reads), an indexed PNG, or
// a truecolour PNG of the screen drawn with the CRT look.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/record/frame.h"
#include "tools/record/geometry.h"

namespace record {

// 32 zero header bytes, the palette, the 64,000 indices.
std::vector<uint8_t> RawBytes(const Frame& frame);

// Whether a PNG of the screen's own pixel shape says so in a pHYs chunk.
enum class PixelShape { kUnstated, kStated };

// An 8-bit indexed PNG with the palette as its colour table and the indices unchanged, enlarged
// as geometry says. Throws ToolError.
std::vector<uint8_t> PngBytes(const Frame& frame, const Geometry& geometry,
                              PixelShape shape = PixelShape::kUnstated);

// A truecolour PNG of a picture drawn at the geometry's size: 0xAARRGGBB words. Throws ToolError.
std::vector<uint8_t> PngBytes(const std::vector<uint32_t>& argb, const Geometry& geometry,
                              PixelShape shape = PixelShape::kUnstated);

}  // namespace record
