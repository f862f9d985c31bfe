#include "transition/sweep.h"

#include "machine/pc.h"
#include "transition/globals.h"

void Point(int32_t x, int32_t y, uint16_t Color) {
  if (x < 0 || x > 319 || y < 0 || y > 199) return;
  const int32_t offset = y * 320 + x;
  const uint16_t i = BUF[offset];
  if (i < Color) return;
  // The band's upper end is a 16-bit sum: it may wrap.
  if (static_cast<uint16_t>(Color + static_cast<uint16_t>(RANGE)) < i) return;
  pc::VGA[offset] = BUF[offset];
}

void Draw(int16_t Size, int16_t color) { TraceSquare(Size, color, Point); }
