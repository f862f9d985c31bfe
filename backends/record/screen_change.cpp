/*
 * Finds what one image must draw to turn the screen before into the one after. Rows are compared
 * pixel by pixel, by index under the same colour table and by colour under different ones, while
 * the rectangle grows and the indices of changed pixels are noted. Those indices then give the
 * distinct colours in index order; AddCanvasColour adds the canvas's black to a first image's
 * colours.
 */
#include "backends/record/screen_change.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <unordered_map>

namespace record {

ScreenChange CompareScreens(const Frame* before, const Frame& after, Sameness sameness) {
  ScreenChange change;
  std::bitset<256> used;  // indices of the pixels drawn
  if (before == nullptr) {
    change.drawn.assign(kScreenBytes, 1);
    change.x0 = change.y0 = 0;
    change.x1 = kWidth - 1;
    change.y1 = kHeight - 1;
    // With no screen before, every index on the screen counts as drawn.
    for (uint8_t index : after.pixels) used.set(index);
  } else {
    change.drawn.resize(kScreenBytes);
    // Under the same table, equal indices are equal colours; comparing by colour then needs only
    // the indices whose colour another index repeats, each taken as the first of its colour.
    const bool same_table = before->palette == after.palette;
    // Maps each index to the lowest index of its colour; if indices 3 and 7 are both black, entry
    // 7 holds 3, so a pixel going from 3 to 7 is not drawn.
    std::array<uint8_t, 256> first_of_colour{};
    bool by_first = false;
    if (same_table && sameness == Sameness::kColour) {
      std::unordered_map<Colour, uint8_t> first;
      for (int k = 0; k < 256; ++k) {
        const auto found = first.emplace(ColourOf(after.palette, k), static_cast<uint8_t>(k));
        first_of_colour[static_cast<size_t>(k)] = found.first->second;
        // Set only when some colour repeats; with all 256 colours distinct the plain index
        // comparison gives the same answer.
        by_first = by_first || !found.second;
      }
    }
    for (int y = 0; y < kHeight; ++y) {
      const size_t row = static_cast<size_t>(y) * kWidth;
      uint8_t* drawn = &change.drawn[row];
      // Equal indices are equal colours only under the same table, so the whole-row shortcut needs
      // it.
      if (same_table && std::memcmp(&after.pixels[row], &before->pixels[row], kWidth) == 0) {
        std::memset(drawn, 0, kWidth);
        continue;
      }
      int first = kWidth, last = -1;
      for (int x = 0; x < kWidth; ++x) {
        const int now = after.pixels[row + static_cast<size_t>(x)];
        const int was = before->pixels[row + static_cast<size_t>(x)];
        const bool differs = !same_table
                                 ? ColourOf(after.palette, now) != ColourOf(before->palette, was)
                             : by_first ? first_of_colour[static_cast<size_t>(now)] !=
                                              first_of_colour[static_cast<size_t>(was)]
                                        : now != was;
        drawn[x] = differs;
        if (!differs) continue;
        used.set(static_cast<size_t>(now));
        first = std::min(first, x);
        last = x;
      }
      if (last < 0) continue;
      change.x0 = std::min(change.x0, first);
      change.x1 = std::max(change.x1, last);
      change.y0 = std::min(change.y0, y);
      // Rows go down in order, so the last changed row is the lowest.
      change.y1 = y;
    }
    // Nothing changed: the change goes back with no colours.
    if (change.empty()) return change;
  }

  for (int k = 0; k < 256; ++k) {
    if (!used.test(static_cast<size_t>(k))) continue;
    const Colour colour = ColourOf(after.palette, k);
    if (std::find(change.colours.begin(), change.colours.end(), colour) == change.colours.end()) {
      change.colours.push_back(colour);
    }
  }
  // Only after the first image; that one already draws every pixel.
  if (before != nullptr && change.colours.size() == 256) {
    // Every colour is drawn: the whole rectangle goes out as it is. Its other pixels use colours
    // from the same 256.
    change.opaque = true;
    std::fill(change.drawn.begin(), change.drawn.end(), uint8_t{1});
  }
  return change;
}

Colour AddCanvasColour(ScreenChange& first) {
  constexpr Colour kBlack = 0;
  if (std::find(first.colours.begin(), first.colours.end(), kBlack) != first.colours.end()) {
    return kBlack;
  }
  // Black fits only while fewer than 256 colours are taken.
  if (first.colours.size() < 256) {
    first.colours.push_back(kBlack);
    return kBlack;
  }
  // Lightness as the sum of the three channels: 0x010203 gives 1 + 2 + 3 = 6.
  const auto light = [](Colour c) { return (c >> 16) + (c >> 8 & 0xFF) + (c & 0xFF); };
  return *std::min_element(first.colours.begin(), first.colours.end(),
                           [&](Colour a, Colour b) { return light(a) < light(b); });
}

}  // namespace record
