/*
 * Maps colours to their nearest palette entry by squared RGB distance, and counts a picture's
 * distinct colours so that each is matched only once. CountColours sorts the pixels by a packed
 * colour key. This gives the distinct colours in ascending key order, a count for each, and every
 * pixel's place among them. NearestIndices and MeanSquaredError then build a NearestColour over
 * the palette and query it once per distinct colour rather than once per pixel. NearestColour
 * keeps the palette sorted by green and searches outward from the query's green.
 */
#include "tools/raw/nearest_colour.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace raw {

int SquaredDistance(Rgb8 a, Rgb8 b) {
  const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

NearestColour::NearestColour(std::span<const Rgb8> palette) {
  for (size_t i = 0; i < palette.size(); ++i) {
    by_green_.push_back({palette[i], static_cast<uint8_t>(i)});
  }
  std::sort(by_green_.begin(), by_green_.end(),
            [](const Entry& a, const Entry& b) { return a.colour.g < b.colour.g; });
}

uint8_t NearestColour::IndexOf(Rgb8 c) const {
  const auto start =
      std::lower_bound(by_green_.begin(), by_green_.end(), c.g,
                       [](const Entry& e, uint8_t green) { return e.colour.g < green; });
  int best = std::numeric_limits<int>::max();
  uint8_t nearest = 0;
  const auto consider = [&](const Entry& e) {
    // Equal distances go to the lower palette index, so the answer does not depend on how the
    // unstable sort ordered entries with the same green.
    if (const int d = SquaredDistance(c, e.colour); d < best || (d == best && e.index < nearest)) {
      best = d;
      nearest = e.index;
    }
  };
  // Upwards and downwards in green, each side stopping once green alone is as far as the best.
  for (auto up = start; up != by_green_.end(); ++up) {
    const int dg = up->colour.g - c.g;
    // The loop breaks only when green alone is strictly farther, so entries that could tie are
    // still considered. With an empty palette neither loop runs and 0 is returned.
    if (dg * dg > best) break;
    consider(*up);
  }
  for (auto down = start; down != by_green_.begin();) {
    --down;
    const int dg = c.g - down->colour.g;
    if (dg * dg > best) break;
    consider(*down);
  }
  return nearest;
}

ColourHistogram CountColours(const FittedPicture& picture) {
  const size_t pixels = picture.rgba.size() / 4;
  std::vector<uint32_t> key(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &picture.rgba[i * 4];
    // Alpha is ignored. Red in the top byte makes key order red first, then green, then blue.
    key[i] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  std::vector<uint32_t> order(pixels);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key[a] < key[b]; });

  ColourHistogram histogram;
  histogram.colour_of_pixel.resize(pixels);
  for (size_t n = 0; n < pixels; ++n) {
    const uint32_t k = key[order[n]];
    if (n == 0 || k != key[order[n - 1]]) {
      histogram.colours.push_back(
          {static_cast<uint8_t>(k >> 16), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k)});
      histogram.counts.push_back(0);
    }
    ++histogram.counts.back();
    histogram.colour_of_pixel[order[n]] = static_cast<uint32_t>(histogram.colours.size() - 1);
  }
  return histogram;
}

std::vector<uint8_t> NearestIndices(const ColourHistogram& histogram,
                                    std::span<const Rgb8> palette) {
  const NearestColour nearest(palette);
  std::vector<uint8_t> of_colour(histogram.colours.size());
  for (size_t k = 0; k < of_colour.size(); ++k)
    of_colour[k] = nearest.IndexOf(histogram.colours[k]);
  std::vector<uint8_t> indices(histogram.pixels());
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = of_colour[histogram.colour_of_pixel[i]];
  return indices;
}

double MeanSquaredError(const ColourHistogram& histogram, std::span<const Rgb8> palette) {
  if (histogram.pixels() == 0) return 0;
  const NearestColour nearest(palette);
  double sum = 0;
  for (size_t k = 0; k < histogram.colours.size(); ++k) {
    const Rgb8 c = histogram.colours[k];
    sum +=
        static_cast<double>(histogram.counts[k]) * SquaredDistance(c, palette[nearest.IndexOf(c)]);
  }
  // This is the mean per component, not per pixel: one pixel of (10, 0, 0) nearest (0, 0, 0) gives
  // 100 / 3, about 33.3.
  return sum / (3.0 * static_cast<double>(histogram.pixels()));
}

}  // namespace raw
