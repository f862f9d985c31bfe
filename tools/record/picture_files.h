// One screen as a file: a RAW picture (what the program itself reads) or an indexed PNG.
#pragma once

#include <string>

#include "tools/record/frame.h"
#include "tools/record/geometry.h"

namespace record {

// 32 zero header bytes, the palette, the 64,000 indices. Throws OutputError.
void WriteRaw(const Frame& frame, const std::string& path);

// Whether a PNG of the screen's own pixel shape says so in a pHYs chunk.
enum class PixelShape { kUnstated, kStated };

// An 8-bit indexed PNG with the palette as its colour table and the indices unchanged, enlarged
// as geometry says. Throws OutputError.
void WritePng(const Frame& frame, const Geometry& geometry, const std::string& path,
              PixelShape shape = PixelShape::kUnstated);

}  // namespace record
