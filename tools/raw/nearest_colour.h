// Each pixel to the palette colour nearest to it, by squared distance in sRGB: the error a PSNR
// measures.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/raw/colour.h"
#include "tools/raw/screen_fit.h"

namespace raw {

// The index of the palette colour nearest to c.
uint8_t NearestIndex(Rgb8 c, const std::vector<Rgb8>& palette);

// The index into palette of the colour nearest to each pixel of the picture.
std::vector<uint8_t> NearestIndices(const FittedPicture& picture, const std::vector<Rgb8>& palette);

// The mean squared error per component of the picture shown through those indices.
double MeanSquaredError(const FittedPicture& picture, const std::vector<Rgb8>& palette,
                        const std::vector<uint8_t>& indices);

}  // namespace raw
