// One picture of the graphics screen as the recorder keeps it: the 64,000 colour indices and the
// colour table in force, widened to 8 bits per component as the output files want it.
#pragma once

#include <array>
#include <cstdint>

#include "machine/vga.h"

namespace record {

inline constexpr int kWidth = vga::kWidth;
inline constexpr int kHeight = vga::kHeight;
inline constexpr int kScreenBytes = vga::kScreenBytes;
inline constexpr int kPaletteBytes = 768;

// 256 entries of red, green, blue, 8 bits each.
using Palette = std::array<uint8_t, kPaletteBytes>;

struct Frame {
  std::array<uint8_t, kScreenBytes> pixels;
  Palette palette;
  bool operator==(const Frame&) const = default;
};

// The colour table widened to 8 bits per component.
Palette PaletteOf(const vga::ColourTable& colours);

// What the graphics screen shows right now.
void CaptureScreen(Frame& frame);

}  // namespace record
