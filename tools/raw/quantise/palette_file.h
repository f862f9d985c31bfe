// Fixed palettes for the converter: the colours of a palette file (a GIMP .gpl, a JASC .pal, or a
// .hex list of one RRGGBB a line), or the PC's default 256 colours by name. Palette files come
// from anywhere, so they are read strictly: anything but what their format allows is refused.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "tools/common/outcome.h"
#include "tools/raw/fit/colour.h"

namespace raw {

// The most a palette file may hold, in bytes: far more than 256 colours with their names need.
inline constexpr size_t kMostPaletteBytes = 1 << 20;

// The colours of a palette file's bytes, in the file's order, or a one-line failure naming the
// line at fault.
tools::Outcome<std::vector<Rgb8>> ParsePalette(std::span<const uint8_t> bytes);

// The colours of a palette by name ("vga"), or none when no palette has that name.
std::vector<Rgb8> NamedPalette(std::string_view name);

}  // namespace raw
