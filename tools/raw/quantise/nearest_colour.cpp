#include "tools/raw/quantise/nearest_colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace raw {

NearestColour::NearestColour(std::span<const Rgb8> palette)
    : palette_(palette.begin(), palette.end()) {
  const size_t size = palette_.size();
  near_ = std::min(size, kNear);
  neighbours_.resize(size * near_);
  beyond_.resize(size);
  // The components apart, so that a row of distances is computed many at a time.
  std::array<int32_t, 256> reds, greens, blues;
  for (size_t k = 0; k < size; ++k) {
    reds[k] = palette_[k].r;
    greens[k] = palette_[k].g;
    blues[k] = palette_[k].b;
  }
  std::array<uint32_t, 256> row, near_ones;
  for (size_t a = 0; a < size; ++a) {
    const int32_t r = reds[a], g = greens[a], b = blues[a];
    uint32_t nearest_other = std::numeric_limits<uint32_t>::max();
    for (size_t k = 0; k < size; ++k) {
      const int32_t dr = reds[k] - r, dg = greens[k] - g, db = blues[k] - b;
      row[k] = static_cast<uint32_t>(dr * dr + dg * dg + db * db) << 8 | static_cast<uint32_t>(k);
    }
    uint32_t* from = row.data();
    size_t count = size;
    if (near_ < size) {
      // Most of a row is far away: the few nearest are picked from those within a few times the
      // nearest other entry's distance, or from the whole row when too few are.
      for (size_t k = 0; k < size; ++k) {
        nearest_other = std::min(nearest_other, k == a ? nearest_other : row[k]);
      }
      const uint32_t bound = std::max<uint32_t>(nearest_other >> 8, 1) * kPickWithin << 8 | 0xff;
      size_t picked = 0;
      for (size_t k = 0; k < size; ++k) {
        near_ones[picked] = row[k];
        picked += row[k] <= bound;
      }
      if (picked > near_) {
        from = near_ones.data();
        count = picked;
      }
      std::nth_element(from, from + near_, from + count);
    }
    std::sort(from, from + near_);
    std::copy(from, from + near_, &neighbours_[a * near_]);
    // Of the entries not kept, the nearest: among those picked, all nearer than the rest.
    beyond_[a] = near_ < size ? from[near_] >> 8 : std::numeric_limits<uint32_t>::max();
  }
}

uint8_t NearestColour::IndexOf(Rgb8 c) const {
  // Guesses for the cells of two grids, each made when a colour first falls in its cell: for a
  // coarse cell, the entry nearest its centre of all; for a fine cell, the entry nearest its
  // centre, searched from its coarse cell's guess.
  const auto centre = [](Rgb8 c, int bits) {
    const int shift = 8 - bits, half = 1 << (shift - 1);
    return Rgb8{static_cast<uint8_t>((c.r >> shift << shift) + half),
                static_cast<uint8_t>((c.g >> shift << shift) + half),
                static_cast<uint8_t>((c.b >> shift << shift) + half)};
  };
  const auto cell = [](Rgb8 c, int bits) {
    const int shift = 8 - bits;
    return ((c.r >> shift) << bits | (c.g >> shift)) << bits | (c.b >> shift);
  };
  if (fine_.empty()) {
    coarse_.assign(size_t{1} << (3 * kCoarseBits), kNoGuess);
    fine_.assign(size_t{1} << (3 * kFineBits), kNoGuess);
  }
  uint16_t& fine = fine_[cell(c, kFineBits)];
  if (fine == kNoGuess) {
    uint16_t& coarse = coarse_[cell(c, kCoarseBits)];
    if (coarse == kNoGuess) {
      const Rgb8 middle = centre(c, kCoarseBits);
      uint32_t best = std::numeric_limits<uint32_t>::max();
      for (size_t k = 0; k < palette_.size(); ++k) {
        best = std::min(best, static_cast<uint32_t>(SquaredDistance(middle, palette_[k])) << 8 |
                                  static_cast<uint32_t>(k));
      }
      coarse = static_cast<uint8_t>(best);
    }
    fine = IndexOf(centre(c, kFineBits), static_cast<uint8_t>(coarse));
  }
  return IndexOf(c, static_cast<uint8_t>(fine));
}

uint8_t NearestColour::SearchFurther(Rgb8 c, uint8_t guess, int from_guess, size_t n, int best,
                                     uint8_t nearest) const {
  // An entry as near to c as the best so far lies no further from the guess than the guess's
  // distance and the best's together.
  const double from_guess_root = std::sqrt(static_cast<double>(from_guess));
  const auto reach_of = [&](int d) {
    const double span = from_guess_root + std::sqrt(static_cast<double>(d));
    return static_cast<uint32_t>(span * span) + 1;  // the 1 against rounding
  };
  uint32_t reach = reach_of(best);
  const auto consider = [&](uint8_t k) {
    if (const int d = SquaredDistance(c, palette_[k]); d < best || (d == best && k < nearest)) {
      if (d < best) reach = reach_of(d);
      best = d;
      nearest = k;
    }
  };
  const uint32_t* list = &neighbours_[guess * near_];
  for (; n < near_; ++n) {
    if ((list[n] >> 8) > reach) return nearest;
    consider(static_cast<uint8_t>(list[n]));
  }
  // Entries beyond the guess's nearest few are tried only when one could still be nearer; then
  // all of them are.
  if (beyond_[guess] <= reach) {
    for (size_t k = 0; k < palette_.size(); ++k) consider(static_cast<uint8_t>(k));
  }
  return nearest;
}

ColourHistogram CountColours(const FittedPicture& picture) {
  const size_t pixels = picture.rgba.size() / 4;
  std::vector<uint32_t> key(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &picture.rgba[i * 4];
    key[i] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  // The pixels in order of colour: a radix sort, a byte of the colour a pass.
  std::vector<uint32_t> order(pixels), sorted(pixels);
  std::iota(order.begin(), order.end(), 0);
  for (int shift = 0; shift < 24; shift += 8) {
    std::array<uint32_t, 257> start{};
    for (const uint32_t i : order) ++start[(key[i] >> shift & 0xff) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const uint32_t i : order) sorted[start[key[i] >> shift & 0xff]++] = i;
    order.swap(sorted);
  }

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

double MeanSquaredError(const ColourHistogram& histogram, std::span<const Rgb8> palette,
                        std::span<const uint8_t> guesses) {
  if (histogram.pixels() == 0) return 0;
  const NearestColour nearest(palette);
  double sum = 0;
  for (size_t k = 0; k < histogram.colours.size(); ++k) {
    const Rgb8 c = histogram.colours[k];
    const uint8_t index = guesses.size() == histogram.colours.size()
                              ? nearest.IndexOf(c, guesses[k])
                              : nearest.IndexOf(c);
    sum += static_cast<double>(histogram.counts[k]) * SquaredDistance(c, palette[index]);
  }
  return sum / (3.0 * static_cast<double>(histogram.pixels()));
}

}  // namespace raw
