// The screen at the output size: each screen pixel repeated across, and rows repeated down, as the
// geometry says, as colour indices or as true colour.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "backends/record/frame.h"
#include "tools/record/geometry.h"

namespace record {

// value_of maps a colour index to what the output holds for it; out gets width x height values.
template <typename T>
void Enlarge(const Frame& frame, const Geometry& geometry, const std::array<T, 256>& value_of,
             std::vector<T>& out) {
  const auto width = static_cast<size_t>(geometry.width());
  const auto scale = static_cast<size_t>(geometry.scale());
  out.resize(width * static_cast<size_t>(geometry.height()));
  for (int y = 0; y < geometry.height(); ++y) {
    T* row = out.data() + static_cast<size_t>(y) * width;
    if (y > 0 && geometry.SourceRow(y) == geometry.SourceRow(y - 1)) {
      std::memcpy(row, row - width, width * sizeof(T));
      continue;
    }
    const uint8_t* source = frame.pixels.data() + geometry.SourceRow(y) * kWidth;
    for (int x = 0; x < kWidth; ++x) row = std::fill_n(row, scale, value_of[source[x]]);
  }
}

// Opaque 0xAARRGGBB words for the frame's colour table: libwebp's pixels, and in memory (little
// endian) the B, G, R, A bytes libswscale takes as BGRA.
std::array<uint32_t, 256> ArgbOf(const vga::Palette& palette);

// Every index as itself.
std::array<uint8_t, 256> SameIndices();

}  // namespace record
