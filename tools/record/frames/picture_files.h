// One screen as a file's bytes: a RAW picture (what the program itself reads), an indexed PNG, or
// a truecolour PNG of the screen drawn with the CRT look. Part of the recorder's core: the page
// makes its final PNG here too.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/record/frame.h"
#include "settings/look.h"
#include "tools/common/outcome.h"
#include "tools/record/geometry.h"

namespace record {

// 32 zero header bytes, the palette, the 64,000 indices.
std::vector<uint8_t> RawBytes(const Frame& frame);

// Whether a PNG of the screen's own pixel shape says so in a pHYs chunk.
enum class PixelShape { kUnstated, kStated };

// An 8-bit indexed PNG with the palette as its colour table and the indices unchanged, enlarged
// as geometry says.
tools::Outcome<std::vector<uint8_t>> PngBytes(const Frame& frame, const Geometry& geometry,
                                              PixelShape shape = PixelShape::kUnstated);

// A truecolour PNG of a picture drawn at the geometry's size: 0xAARRGGBB words.
tools::Outcome<std::vector<uint8_t>> PngBytes(const std::vector<uint32_t>& argb,
                                              const Geometry& geometry,
                                              PixelShape shape = PixelShape::kUnstated);

// The recorder's .png: the final screen at the geometry's size, indexed when sharp, truecolour
// with the CRT look, its pixel shape stated when it is the screen's own.
tools::Outcome<std::vector<uint8_t>> FinalPngBytes(const Frame& final_screen,
                                                   const Geometry& geometry, look::Look look);

}  // namespace record
