// Turning fitted pictures into screens of colour indices with one palette between them. The
// transition shows the second picture through the first picture's palette, so a pair is
// quantised together, from the colours of both.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "tools/common/outcome.h"
#include "tools/raw/encode/raw_picture.h"
#include "tools/raw/fit/colour.h"
#include "tools/raw/fit/screen_fit.h"

namespace raw {

using tools::Failure;
using tools::Outcome;

enum class PaletteOrder {
  kLuma,  // dark to light, so the bands reveal a picture from its shadows to its highlights
  kNone,  // as the quantiser left it
};

// Dithering makes the bands look noisy, so it is off by default.
enum class Dither {
  kNone,
  kDiffusion,  // the quantiser's error diffusion
  kOrdered,    // a Bayer matrix's regular pattern, as on the screens of the time
};

struct QuantizeOptions {
  PaletteOrder order = PaletteOrder::kLuma;
  Dither dither = Dither::kNone;
  // The palette's colours as given, each then moved to the nearest colour the screen shows; empty:
  // a palette made for the pictures.
  std::vector<Rgb8> fixed_colours;
};

// Runs every job and returns when all are done, in any order or side by side: the core makes no
// thread itself, so the caller says whether independent work may run at once.
using SideBySide = std::function<void(std::span<const std::function<void()>> jobs)>;

// One RAW picture per fitted picture, all with the same palette. Every palette byte is one the
// colour table keeps exactly. Around a picture that does not fill the screen lies the palette's
// darkest colour. The jobs run one after another unless side_by_side is given; the pictures are
// the same either way.
Outcome<std::vector<RawPicture>> Quantize(std::span<const FittedPicture> pictures,
                                          const QuantizeOptions& options,
                                          const SideBySide& side_by_side = {});

}  // namespace raw
