#include "tools/raw/quantise/ordered_dither.h"

#include <algorithm>
#include <cmath>

#include "tools/raw/quantise/nearest_colour.h"

namespace raw {

int BayerThreshold(int x, int y) {
  // Built a bit at a time from the 2 x 2 matrix (0 2 / 3 1): the lowest bits of the place choose
  // the highest bits of the threshold.
  int threshold = 0;
  for (int bit = 0; bit < 3; ++bit) {
    const int across = (x >> bit) & 1, down = (y >> bit) & 1;
    threshold = threshold * 4 + (down ? 3 - 2 * across : 2 * across);
  }
  return threshold;
}

std::vector<uint8_t> OrderedIndices(const FittedPicture& picture, std::span<const Rgb8> colours) {
  // n colours spread evenly over the cube of colours lie 256 / cbrt(n) apart along each side: a
  // nudge of that much carries a tone just far enough to reach its neighbours on either side.
  const double spread = 256.0 / std::cbrt(static_cast<double>(colours.size()));
  const NearestColour nearest(colours);
  const Placement& p = picture.placement;
  std::vector<uint8_t> indices(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int nudge = static_cast<int>(
          std::lround(((BayerThreshold(p.left + x, p.top + y) + 0.5) / 64.0 - 0.5) * spread));
      const uint8_t* rgba = &picture.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      const auto nudged = [&](uint8_t c) {
        return static_cast<uint8_t>(std::clamp(c + nudge, 0, 255));
      };
      indices[static_cast<size_t>(y) * p.width + x] =
          nearest.IndexOf(Rgb8{nudged(rgba[0]), nudged(rgba[1]), nudged(rgba[2])});
    }
  }
  return indices;
}

}  // namespace raw
