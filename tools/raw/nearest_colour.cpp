#include "tools/raw/nearest_colour.h"

#include <limits>
#include <unordered_map>

namespace raw {
namespace {

int Distance(Rgb8 a, Rgb8 b) {
  const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

Rgb8 PixelAt(const FittedPicture& picture, size_t i) {
  return {picture.rgba[i * 4], picture.rgba[i * 4 + 1], picture.rgba[i * 4 + 2]};
}

}  // namespace

uint8_t NearestIndex(Rgb8 c, const std::vector<Rgb8>& palette) {
  uint8_t nearest = 0;
  int best = std::numeric_limits<int>::max();
  for (size_t k = 0; k < palette.size(); ++k) {
    if (const int d = Distance(c, palette[k]); d < best) {
      best = d;
      nearest = static_cast<uint8_t>(k);
    }
  }
  return nearest;
}

std::vector<uint8_t> NearestIndices(const FittedPicture& picture,
                                    const std::vector<Rgb8>& palette) {
  // Pictures repeat colours a lot; each distinct one is searched for once.
  std::unordered_map<uint32_t, uint8_t> found;
  std::vector<uint8_t> indices(picture.rgba.size() / 4);
  for (size_t i = 0; i < indices.size(); ++i) {
    const Rgb8 c = PixelAt(picture, i);
    const auto [entry, is_new] = found.try_emplace((c.r << 16) | (c.g << 8) | c.b, 0);
    if (is_new) entry->second = NearestIndex(c, palette);
    indices[i] = entry->second;
  }
  return indices;
}

double MeanSquaredError(const FittedPicture& picture, const std::vector<Rgb8>& palette,
                        const std::vector<uint8_t>& indices) {
  double sum = 0;
  for (size_t i = 0; i < indices.size(); ++i)
    sum += Distance(PixelAt(picture, i), palette[indices[i]]);
  return indices.empty() ? 0 : sum / (3.0 * static_cast<double>(indices.size()));
}

}  // namespace raw
