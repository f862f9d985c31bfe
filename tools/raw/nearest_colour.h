// Each colour to the palette colour nearest to it, by squared distance in sRGB: the error a PSNR
// measures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/raw/colour.h"
#include "tools/raw/screen_fit.h"

namespace raw {

int SquaredDistance(Rgb8 a, Rgb8 b);

// The exact nearest colour of a palette, found without trying every entry: the entries are kept
// in order of green, and the search walks out from the colour's own green only as far as a
// nearer entry could still lie.
class NearestColour {
 public:
  explicit NearestColour(std::span<const Rgb8> palette);
  uint8_t IndexOf(Rgb8 c) const;  // into the palette as given

 private:
  struct Entry {
    Rgb8 colour;
    uint8_t index;
  };
  std::vector<Entry> by_green_;
};

// The distinct colours of a picture, each with how many pixels show it, and each pixel's colour
// among them: every search and every sum then runs once a colour, not once a pixel.
struct ColourHistogram {
  std::vector<Rgb8> colours;
  std::vector<uint32_t> counts;
  std::vector<uint32_t> colour_of_pixel;
  size_t pixels() const { return colour_of_pixel.size(); }
};
ColourHistogram CountColours(const FittedPicture& picture);

// The index into palette of the colour nearest to each pixel.
std::vector<uint8_t> NearestIndices(const ColourHistogram& histogram,
                                    std::span<const Rgb8> palette);

// The mean squared error per component of the picture shown through its nearest colours.
double MeanSquaredError(const ColourHistogram& histogram, std::span<const Rgb8> palette);

}  // namespace raw
