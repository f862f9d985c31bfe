// The native converter's fit of a decoded picture, by libvips: any depth, grey or colour, with
// or without alpha, turned upright by its orientation tag. It stays out of the converter's core
// (screen_fit.h), which fits 8-bit pictures by code of its own, to the same numbers.
#pragma once

#include <vips/vips8>

#include "tools/raw/fit/screen_fit.h"

namespace raw {

// libvips computes the picture only now, so a damaged file shows here as a vips::VError.
FittedPicture FitToScreen(vips::VImage picture, Fit fit);

// An 8-bit picture in memory, stored as its orientation tag says, fitted by libvips: what the
// core's FitToScreen matches.
FittedPicture FitToScreenWithVips(const RgbaImage& image, Fit fit, int orientation = kUpright);

}  // namespace raw
