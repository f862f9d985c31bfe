// Colours as the adapter shows them: its colour table keeps 6 bits per component, so of the 256
// values a picture file can hold only 64 reach the screen.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>

#include "machine/vga.h"
#include "tools/common/raw_file.h"

namespace raw {

struct Rgb8 {
  uint8_t r, g, b;
  auto operator<=>(const Rgb8&) const = default;
};

// Entry k of a palette (vga::Palette: 256 entries of red, green, blue bytes) as a colour, and a
// colour into entry k.
inline Rgb8 ColourAt(const vga::Palette& palette, size_t k) {
  return {palette[3 * k], palette[3 * k + 1], palette[3 * k + 2]};
}
inline void SetColourAt(vga::Palette& palette, size_t k, Rgb8 c) {
  palette[3 * k] = c.r;
  palette[3 * k + 1] = c.g;
  palette[3 * k + 2] = c.b;
}

// sRGB component to linear light, 0 to 1.
float SrgbToLinear(uint8_t c);

// Linear light, 0 to 1, to the nearest sRGB component.
uint8_t LinearToSrgb(float v);

// The colour-table level (0-63) whose colour on screen lies nearest to the component c.
uint8_t NearestLevel(uint8_t c);

// c moved to the nearest colour the adapter can show, written as the byte that the loader turns
// back into that level: (byte >> 2) is the level and the byte is what the screen shows of it.
uint8_t Displayable(uint8_t c);
Rgb8 Displayable(Rgb8 c);

// What the screen shows for a palette byte read by the loader.
inline uint8_t Shown(uint8_t byte) { return tools::ShownByte(byte); }

// Relative luminance in linear light, 0 to 1: orders colours from dark to light.
double Luminance(Rgb8 c);

}  // namespace raw
