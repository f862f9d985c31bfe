/*
 * Compares a frame with the one before it and returns a mask of the pixels to draw, their bounding
 * box, and the distinct colours those pixels show. Without an earlier frame every pixel is drawn.
 * Under one palette whole rows that match byte for byte are skipped; other pixels compare by index
 * when the palettes match and by colour when they differ.
 */
#include "tools/record/screen_change.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace record {

ScreenChange CompareScreens(const Frame* before, const Frame& after) {
  ScreenChange change;
  change.drawn.assign(kScreenBytes, 1);
  if (before == nullptr) {
    change.x0 = change.y0 = 0;
    change.x1 = kWidth - 1;
    change.y1 = kHeight - 1;
  } else {
    // Under the same table comparing indices says as much as comparing colours, and keeps the
    // indices themselves exact.
    const bool same_table = before->palette == after.palette;
    for (int y = 0; y < kHeight; ++y) {
      const size_t row = static_cast<size_t>(y) * kWidth;
      if (same_table && std::memcmp(&after.pixels[row], &before->pixels[row], kWidth) == 0) {
        std::memset(&change.drawn[row], 0, kWidth);
        continue;
      }
      for (int x = 0; x < kWidth; ++x) {
        const auto i = static_cast<size_t>(y * kWidth + x);
        const int now = after.pixels[i];
        const int was = before->pixels[i];
        // Under different palettes two indices may show the same colour; such pixels are not
        // counted as drawn.
        const bool differs = same_table
                                 ? now != was
                                 : ColourOf(after.palette, now) != ColourOf(before->palette, was);
        change.drawn[i] = differs;
        if (!differs) continue;
        change.x0 = std::min(change.x0, x);
        change.x1 = std::max(change.x1, x);
        change.y0 = std::min(change.y0, y);
        change.y1 = std::max(change.y1, y);
      }
    }
    // No pixel differs: the colours are never gathered.
    if (change.empty()) return change;
  }

  // all counts every pixel in the box, for a first frame; otherwise only pixels marked drawn.
  auto used_indices = [&](bool all) {
    std::bitset<256> used;
    for (int y = change.y0; y <= change.y1; ++y) {
      for (int x = change.x0; x <= change.x1; ++x) {
        const auto i = static_cast<size_t>(y * kWidth + x);
        if (all || change.drawn[i]) used.set(after.pixels[i]);
      }
    }
    return used;
  };
  auto colours_of = [&](const std::bitset<256>& used) {
    std::vector<Colour> colours;
    for (int k = 0; k < 256; ++k) {
      if (!used.test(static_cast<size_t>(k))) continue;
      const Colour colour = ColourOf(after.palette, k);
      // Several indices can share one colour; each colour is listed once, in the order of its
      // lowest index.
      if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
        colours.push_back(colour);
      }
    }
    return colours;
  };
  change.colours = colours_of(used_indices(before == nullptr));
  // When the changed pixels use all 256 colours, every pixel, changed or not, is marked drawn and
  // the change opaque.
  if (before != nullptr && change.colours.size() == 256) {
    change.opaque = true;
    std::fill(change.drawn.begin(), change.drawn.end(), uint8_t{1});
  }
  return change;
}

}  // namespace record
