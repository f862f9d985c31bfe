// One picture of the graphics screen as the recorder keeps it: the 64,000 colour indices and the
// colour table in force, widened to 8 bits per component as the output files want it.
#pragma once

#include <array>
#include <cstdint>

#include "machine/vga.h"
#include "tools/common/raw_file.h"

namespace record {

inline constexpr int kWidth = vga::kWidth;
inline constexpr int kHeight = vga::kHeight;
inline constexpr int kScreenBytes = vga::kScreenBytes;

// 256 entries of red, green, blue, 8 bits each, as a RAW picture holds them.
using Palette = tools::RawPalette;

struct Frame {
  std::array<uint8_t, kScreenBytes> pixels;
  Palette palette;
  bool operator==(const Frame&) const = default;
};

// What the graphics screen shows right now.
void CaptureScreen(Frame& frame);

}  // namespace record
