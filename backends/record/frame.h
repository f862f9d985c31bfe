// One picture of the graphics screen as the recorder keeps it: the 64,000 colour indices and the
// colour table in force, widened to 8 bits per component as the output files want it; both as
// the machine's screen value holds them.
#pragma once

#include <array>
#include <cstdint>

#include "machine/screen.h"

namespace record {

inline constexpr int kWidth = vga::kWidth;
inline constexpr int kHeight = vga::kHeight;
inline constexpr int kScreenBytes = vga::kScreenBytes;

struct Frame {
  std::array<uint8_t, kScreenBytes> pixels;
  vga::Palette palette;
  bool operator==(const Frame&) const = default;
};

// Keeps the screen as a frame.
void CaptureScreen(const vga::Screen& screen, Frame& frame);

}  // namespace record
