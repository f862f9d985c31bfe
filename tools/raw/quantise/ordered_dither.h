// Ordered dithering: each pixel is nudged by a Bayer matrix's threshold for its place on the
// screen before it takes its nearest colour, so that a tone between two colours shows as the
// matrix's regular pattern of both, as the screens of the time showed it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/raw/fit/colour.h"
#include "tools/raw/fit/screen_fit.h"

namespace raw {

// The 8 x 8 Bayer matrix: each of 0 to 63 once, every threshold as far from its near equals as
// it can be.
int BayerThreshold(int x, int y);

// The picture's pixels (row by row, as placed) as indices into colours, nudged by the threshold
// at their place on the screen, by as much as the palette's colours lie apart on average.
std::vector<uint8_t> OrderedIndices(const FittedPicture& picture, std::span<const Rgb8> colours);

}  // namespace raw
