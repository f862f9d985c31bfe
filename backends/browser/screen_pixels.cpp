/*
 * Turns the screen's colour indices into RGBA words for the canvas. The 256 colour words are
 * rebuilt only when the screen's colours version differs from the version last converted. After
 * that, every pixel is looked up in them.
 */
#include "backends/browser/screen_pixels.h"

#include <array>
#include <optional>

namespace host {
namespace {

std::array<uint32_t, 256> rgba_colours;
// This is empty before the first call, so the first screen always builds the colour table.
std::optional<uint32_t> rgba_version;
std::array<uint32_t, vga::kScreenBytes> rgba_pixels;

}  // namespace

const uint8_t* ScreenRgba(const vga::Screen& screen) {
  if (rgba_version != screen.colours_version()) {
    const vga::Palette& palette = screen.palette();
    // Bytes in memory order red, green, blue, alpha: little-endian words.
    for (size_t k = 0; k < rgba_colours.size(); ++k) {
      // Palette entry k holds red, green and blue at 3k, 3k+1 and 3k+2. Alpha 0xFF goes in the top
      // byte.
      rgba_colours[k] = 0xFF000000u | uint32_t{palette[3 * k + 2]} << 16 |
                        uint32_t{palette[3 * k + 1]} << 8 | palette[3 * k];
    }
    rgba_version = screen.colours_version();
  }
  const auto& indices = screen.indices();
  for (int k = 0; k < vga::kScreenBytes; ++k) rgba_pixels[k] = rgba_colours[indices[k]];
  return reinterpret_cast<const uint8_t*>(rgba_pixels.data());
}

}  // namespace host
