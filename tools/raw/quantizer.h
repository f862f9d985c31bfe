// Turning fitted pictures into screens of colour indices with one palette between them. The
// transition shows the second picture through the first picture's palette, so a pair is
// quantised together, from the colours of both.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/raw/raw_picture.h"
#include "tools/raw/screen_fit.h"

namespace raw {

enum class PaletteOrder {
  kLuma,  // dark to light, so the bands reveal a picture from its shadows to its highlights
  kNone,  // as the quantiser left it
};

struct QuantizeOptions {
  PaletteOrder order = PaletteOrder::kLuma;
  bool dither = false;  // error diffusion; it makes the bands look noisy
};

// One RAW picture per fitted picture, all with the same palette. Every palette byte is one the
// colour table keeps exactly. Around a picture that does not fill the screen lies the palette's
// darkest colour.
std::vector<RawPicture> QuantizeTogether(std::span<const FittedPicture> pictures,
                                         const QuantizeOptions& options);

}  // namespace raw
