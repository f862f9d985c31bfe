#include "backends/browser/screen_pixels.h"

#include <array>

#include "machine/vga.h"

namespace host {
namespace {

std::array<uint32_t, 256> rgba_colours;
uint32_t rgba_version = 0;
bool rgba_made = false;
std::array<uint32_t, vga::kScreenBytes> rgba_pixels;

}  // namespace

const uint8_t* ScreenRgba() {
  if (!rgba_made || rgba_version != vga::ColoursVersion()) {
    const auto& colours = vga::Colours();
    // Bytes in memory order red, green, blue, alpha: little-endian words.
    for (size_t k = 0; k < colours.size(); ++k) {
      rgba_colours[k] = 0xFF000000u | uint32_t{vga::Expand6To8(colours[k].b)} << 16 |
                        uint32_t{vga::Expand6To8(colours[k].g)} << 8 |
                        vga::Expand6To8(colours[k].r);
    }
    rgba_version = vga::ColoursVersion();
    rgba_made = true;
  }
  for (int k = 0; k < vga::kScreenBytes; ++k) rgba_pixels[k] = rgba_colours[vga::memory[k]];
  return reinterpret_cast<const uint8_t*>(rgba_pixels.data());
}

}  // namespace host
