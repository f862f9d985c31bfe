// Colours as the adapter shows them: its colour table keeps 6 bits per component, so of the 256
// values a picture file can hold only 64 reach the screen.
#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "machine/vga.h"
#include "tools/common/raw_file.h"

namespace raw {

struct Rgb8 {
  uint8_t r, g, b;
  auto operator<=>(const Rgb8&) const = default;
};
using Palette = std::array<Rgb8, 256>;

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
