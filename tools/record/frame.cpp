#include "tools/record/frame.h"

#include <cstring>

namespace record {

Palette PaletteOf(const vga::ColourTable& colours) {
  Palette palette;
  for (size_t k = 0; k < colours.size(); ++k) {
    palette[3 * k] = vga::Expand6To8(colours[k].r);
    palette[3 * k + 1] = vga::Expand6To8(colours[k].g);
    palette[3 * k + 2] = vga::Expand6To8(colours[k].b);
  }
  return palette;
}

void CaptureScreen(Frame& frame) {
  std::memcpy(frame.pixels.data(), vga::memory, frame.pixels.size());
  frame.palette = PaletteOf(vga::Colours());
}

}  // namespace record
