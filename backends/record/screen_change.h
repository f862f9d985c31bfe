// What a GIF image must draw to turn one screen into the next: the rectangle around the pixels
// whose colour changed, and the colours those pixels take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/record/frame.h"

namespace record {

// A colour as 0xRRGGBB: screens under different colour tables compare by what they show.
using Colour = uint32_t;

inline Colour ColourOf(const vga::Palette& palette, int index) {
  const auto k = static_cast<size_t>(index) * 3;
  return Colour{palette[k]} << 16 | Colour{palette[k + 1]} << 8 | palette[k + 2];
}

struct ScreenChange {
  // The rectangle, both ends included; x1 < x0 when nothing changed.
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  // Per screen pixel: 1 where the image must draw it.
  std::vector<uint8_t> drawn;
  // Every pixel of the rectangle is drawn: with all 256 colours among the changed pixels none is
  // left to stand for "as before".
  bool opaque = false;
  // The distinct colours drawn, in order of their lowest index in the colour table.
  std::vector<Colour> colours;

  bool empty() const { return x1 < x0; }
};

// Which pixels count as changed where the colour table is the same before and after (under
// another table a pixel changes where its colour does).
enum class Sameness {
  // Where the index changed: a pixel that takes another entry of the same colour is drawn again.
  // The WebP's frames keep to this.
  kIndex,
  // Where the colour a viewer sees changed, whatever the index.
  kColour,
};

// before: the screen a viewer shows now, or null for the first image, which draws everything.
ScreenChange CompareScreens(const Frame* before, const Frame& after,
                            Sameness sameness = Sameness::kIndex);

// The first image of a picture on a canvas draws the canvas's black too: black joins its colours
// when it has room. Returns the colour the canvas is drawn in: black, or with all 256 colours on
// the screen and none black, the darkest of them.
Colour AddCanvasColour(ScreenChange& first);

}  // namespace record
