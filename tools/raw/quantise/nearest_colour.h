// Each colour to the palette colour nearest to it, by squared distance in sRGB: the error a PSNR
// measures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/raw/fit/colour.h"
#include "tools/raw/fit/screen_fit.h"

namespace raw {

inline int SquaredDistance(Rgb8 a, Rgb8 b) {
  const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

// The exact nearest colour of a palette, found without trying every entry. An entry nearer to a
// colour than a guess lies at most twice the guess's distance from the guess, so the search tries
// the guess's neighbours, nearest first, only that far; a good guess makes it short. Of entries
// equally near, the first in the palette wins.
class NearestColour {
 public:
  explicit NearestColour(std::span<const Rgb8> palette);
  uint8_t IndexOf(Rgb8 c) const;  // into the palette as given
  // The same, sooner when guess (an index into the palette) is the answer or near it.
  uint8_t IndexOf(Rgb8 c, uint8_t guess) const {
    // Nearly always the guess's nearest few settle it; this part is written to be inlined.
    const int from_guess = SquaredDistance(c, palette_[guess]);
    // Beyond twice the guess's distance from c, no entry is nearer to c than the guess.
    const uint32_t reach = 4 * static_cast<uint32_t>(from_guess);
    const uint32_t* list = &neighbours_[guess * near_];
    for (size_t n = 0; n < near_; ++n) {
      if ((list[n] >> 8) > reach) return guess;
      const auto k = static_cast<uint8_t>(list[n]);
      if (const int d = SquaredDistance(c, palette_[k]);
          d < from_guess || (d == from_guess && k < guess)) {
        return SearchFurther(c, guess, from_guess, n + 1, d, k);
      }
    }
    return SearchFurther(c, guess, from_guess, near_, from_guess, guess);
  }

 private:
  static constexpr int kCoarseBits = 3, kFineBits = 5;  // 8 and 32 cells a side
  static constexpr uint16_t kNoGuess = 0xffff;
  static constexpr size_t kNear = 32;
  static constexpr uint32_t kPickWithin = 16;
  // The search past a first entry nearer than the guess, or past the guess's nearest few.
  uint8_t SearchFurther(Rgb8 c, uint8_t guess, int from_guess, size_t n, int best,
                        uint8_t nearest) const;
  std::vector<Rgb8> palette_;
  // For each entry, its nearest near_ entries (itself among them) as squared distance << 8 |
  // index, in that order, and how near the nearest of the others lies.
  std::vector<uint32_t> neighbours_;
  std::vector<uint32_t> beyond_;
  size_t near_ = 0;
  // Guesses for the cells of a coarse and a fine grid over the colours, made when first needed,
  // so a search that always has a guess of its own never pays for them. An object is therefore
  // not for sharing between threads.
  mutable std::vector<uint16_t> coarse_, fine_;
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
// Guesses, when given, are a guess at each colour's nearest palette colour.
double MeanSquaredError(const ColourHistogram& histogram, std::span<const Rgb8> palette,
                        std::span<const uint8_t> guesses = {});

}  // namespace raw
