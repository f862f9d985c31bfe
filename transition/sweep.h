// The banded square sweep: square outlines shrinking to the centre of the screen, each point of
// which copies the second picture's pixel onto the screen when its colour index lies in the band.
#pragma once

#include <cstdint>

#include "machine/pc.h"
#include "transition/globals.h"

// Copies BUF's pixel at (x, y) to the screen when its index lies in the band from Color to
// Color + RANGE (16-bit sum, both ends included). Points off the screen are discarded.
// Inline, so that the walk of each square compiles into one loop per edge.
inline void Point(int32_t x, int32_t y, uint16_t Color) {
  if (x < 0 || x > 319 || y < 0 || y > 199) return;
  const int32_t offset = y * 320 + x;
  const uint16_t i = BUF[offset];
  if (i < Color) return;
  // The band's upper end is a 16-bit sum: it may wrap.
  if (static_cast<uint16_t>(Color + static_cast<uint16_t>(RANGE)) < i) return;
  pc::VGA[offset] = BUF[offset];
}

// Hands every point of the outline of the square of this size, centred on the screen, to Point.
void Draw(int16_t Size, int16_t color);

// The walk of Draw with any point procedure, clockwise from the top-left corner: each edge starts
// at a corner and stops one short of the next, so each of the 4 x Size points comes once.
template <typename PointFn>
void TraceSquare(int16_t Size, int16_t color, PointFn&& point) {
  const int32_t x = 160 - Size / 2;
  const int32_t y = 100 - Size / 2;
  const uint16_t band_start = static_cast<uint16_t>(color);
  for (int32_t i = 0; i < Size; ++i) point(x + i, y, band_start);                // top
  for (int32_t i = 0; i < Size; ++i) point(x + Size, y + i, band_start);         // right
  for (int32_t i = 0; i < Size; ++i) point(x + Size - i, y + Size, band_start);  // bottom
  for (int32_t i = 0; i < Size; ++i) point(x, y + Size - i, band_start);         // left
}
