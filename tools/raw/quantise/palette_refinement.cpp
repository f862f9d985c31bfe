/*
 * Refines a palette toward the colours of one or more weighed pictures by k-means rounds. Each
 * round assigns every colour to its nearest entry, then moves each unpinned entry to the weighted
 * mean of the colours it won. Rounds keeps the state between rounds: the palette by reference, the
 * pinned entries, and each colour's last nearest index, reused as the next search's guess.
 * RefinePalette runs whole-number rounds, then ToShown, then rounds kept on displayable levels.
 * GatherCells merges near colours into cells to shorten rounds and records the error that merging
 * hides.
 */
#include "tools/raw/quantise/palette_refinement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace raw {
namespace {

// The shown component nearest to a mean, which need not be a whole number.
uint8_t ShownNear(double mean) {
  // The level found by scaling and its two neighbours are compared after Expand6To8, so the result
  // is the nearest expanded value whatever that function's rounding; on a tie the guess is kept.
  const int guess = std::clamp(static_cast<int>(std::lround(mean * 63 / 255)), 0, 63);
  uint8_t best = vga::Expand6To8(static_cast<uint8_t>(guess));
  for (int level = std::max(0, guess - 1); level <= std::min(63, guess + 1); ++level) {
    const uint8_t shown = vga::Expand6To8(static_cast<uint8_t>(level));
    if (std::abs(shown - mean) < std::abs(best - mean)) best = shown;
  }
  return best;
}

// lround rounds halves up for the non-negative means used here: 127.5 gives 128.
uint8_t Whole(double mean) { return static_cast<uint8_t>(std::lround(mean)); }

struct Sum {
  double weight = 0, r = 0, g = 0, b = 0;
  void Add(Rgb8 c, double w) {
    weight += w;
    r += w * c.r;
    g += w * c.g;
    b += w * c.b;
  }
};

class Rounds {
 public:
  Rounds(std::vector<Rgb8>& palette, std::span<const PictureColours> colours,
         std::span<const Rgb8> fixed, std::span<const uint8_t> guesses)
      : palette_(palette), colours_(colours), pinned_(palette.size()), sums_(palette.size()) {
    for (size_t k = 0; k < palette.size(); ++k) {
      pinned_[k] = std::find(fixed.begin(), fixed.end(), palette[k]) != fixed.end();
    }
    size_t count = 0;
    for (const PictureColours& picture : colours) count += picture.colours->colours.size();
    if (guesses.size() == count) {
      nearest_.assign(guesses.begin(), guesses.end());
      assigned_ = true;
    } else {
      nearest_.resize(count);
    }
  }

  // One round; false once nothing moved.
  bool Run(bool shown) {
    std::fill(sums_.begin(), sums_.end(), Sum{});
    double worst = 0;
    Rgb8 worst_colour{};
    Assign([&](Rgb8 c, uint8_t k, double w, int d) {
      sums_[k].Add(c, w);
      // The worst colour is the one with the largest weight times squared distance, not merely the
      // farthest.
      if (const double e = w * d; e > worst) {
        worst = e;
        worst_colour = c;
      }
    });
    // An entry that won nothing stays put, except that at most one such entry a round jumps to the
    // worst colour, so two empty entries never land on the same point.
    bool moved = false, reseeded = false;
    for (size_t k = 0; k < palette_.size(); ++k) {
      if (pinned_[k]) continue;
      const Sum& s = sums_[k];
      Rgb8 next;
      if (s.weight > 0) {
        const double r = s.r / s.weight, g = s.g / s.weight, b = s.b / s.weight;
        next = shown ? Rgb8{ShownNear(r), ShownNear(g), ShownNear(b)}
                     : Rgb8{Whole(r), Whole(g), Whole(b)};
      } else if (!reseeded && worst > 0) {
        // One unused colour a round to where the error is worst; the others wait their turn.
        next = shown ? Displayable(worst_colour) : worst_colour;
        reseeded = true;
      } else {
        continue;
      }
      moved |= next != palette_[k];
      palette_[k] = next;
    }
    // When nothing moved, the assignment just made still fits the palette, and Errors reuses it.
    settled_ = !moved;
    return moved;
  }

  // The pictures' weighed squared error in the last assignment.
  double Error() const {
    double sum = 0;
    // The assignment came before this round's moves, so this is the error of the palette the round
    // started from.
    for (size_t i = 0; i < colours_.size(); ++i) sum += colours_[i].weight * squares_[i];
    return sum;
  }

  // Each picture's mean squared error per component through the palette as it is now.
  std::vector<double> Errors() {
    if (!settled_) Assign([](Rgb8, uint8_t, double, int) {});
    std::vector<double> errors;
    for (size_t i = 0; i < colours_.size(); ++i) {
      const WeighedColours& picture = *colours_[i].colours;
      // Scatter adds back what merging colours into cells hid, so this measures the picture's own
      // colours; a picture of no pixels reports 0.
      errors.push_back(picture.pixels > 0 ? (squares_[i] + picture.scatter) / (3 * picture.pixels)
                                          : 0.0);
    }
    return errors;
  }

  // The indices are moved out, so this must be the last call.
  std::vector<uint8_t> TakeNearest() { return std::move(nearest_); }

  void ToShown() {
    for (size_t k = 0; k < palette_.size(); ++k) {
      if (!pinned_[k]) palette_[k] = Displayable(palette_[k]);
    }
    // Rounding the entries changes distances, so the last assignment no longer holds.
    settled_ = false;
  }

 private:
  // Every colour to its nearest palette colour: visit(colour, index, weight, squared distance).
  template <typename Visit>
  void Assign(Visit visit) {
    const NearestColour nearest(palette_);
    squares_.assign(colours_.size(), 0.0);
    size_t n = 0;
    for (size_t p = 0; p < colours_.size(); ++p) {
      const WeighedColours& picture = *colours_[p].colours;
      double squares = 0;
      for (size_t i = 0; i < picture.colours.size(); ++i, ++n) {
        const Rgb8 c = picture.colours[i];
        // Colours seldom change their nearest palette colour from one round to the next.
        const uint8_t k = assigned_ ? nearest.IndexOf(c, nearest_[n]) : nearest.IndexOf(c);
        nearest_[n] = k;
        const int d = SquaredDistance(c, palette_[k]);
        squares += picture.counts[i] * d;
        visit(c, k, colours_[p].weight * picture.counts[i], d);
      }
      squares_[p] = squares;
    }
    assigned_ = true;
  }

  std::vector<Rgb8>& palette_;
  std::span<const PictureColours> colours_;
  std::vector<bool> pinned_;
  std::vector<Sum> sums_;
  std::vector<uint8_t> nearest_;  // each colour's nearest palette colour in the last round
  bool assigned_ = false;
  bool settled_ = false;         // nothing moved since the last assignment
  std::vector<double> squares_;  // each picture's squared error in the last assignment
};

}  // namespace

// Each distinct colour stands for itself, so nothing is merged, the scatter is 0 and no cell map
// is needed.
WeighedColours ExactColours(const ColourHistogram& histogram) {
  return {histogram.colours,
          std::vector<double>(histogram.counts.begin(), histogram.counts.end()),
          static_cast<double>(histogram.pixels()),
          0.0,
          {}};
}

WeighedColours GatherCells(const ColourHistogram& histogram) {
  constexpr int kBits = 6, kShift = 8 - kBits;
  const auto cell_of = [](Rgb8 c) {
    return (size_t{c.r} >> kShift) << (2 * kBits) | (size_t{c.g} >> kShift) << kBits |
           (size_t{c.b} >> kShift);
  };
  // The cells are 64 to a side; slot gives each occupied cell a dense index in order of first
  // appearance, and -1 while empty.
  std::vector<int32_t> slot(size_t{1} << (3 * kBits), -1);
  std::vector<Sum> sums;
  for (size_t i = 0; i < histogram.colours.size(); ++i) {
    const Rgb8 c = histogram.colours[i];
    const size_t cell = cell_of(c);
    if (slot[cell] < 0) {
      slot[cell] = static_cast<int32_t>(sums.size());
      sums.emplace_back();
    }
    sums[slot[cell]].Add(c, histogram.counts[i]);
  }
  WeighedColours cells;
  for (const Sum& s : sums) {
    cells.colours.push_back({Whole(s.r / s.weight), Whole(s.g / s.weight), Whole(s.b / s.weight)});
    cells.counts.push_back(s.weight);
  }
  cells.pixels = static_cast<double>(histogram.pixels());
  cells.cell_of_colour.resize(histogram.colours.size());
  for (size_t i = 0; i < histogram.colours.size(); ++i) {
    const Rgb8 c = histogram.colours[i];
    const size_t cell = cell_of(c);
    cells.cell_of_colour[i] = static_cast<uint32_t>(slot[cell]);
    // Example: (0,0,0) counted once and (3,3,3) counted three times share a cell; their mean is
    // 2.25, so the cell's colour is (2,2,2), and the scatter is 12 + 3 × 3 = 21.
    cells.scatter +=
        static_cast<double>(histogram.counts[i]) * SquaredDistance(c, cells.colours[slot[cell]]);
  }
  return cells;
}

Refinement RefinePalette(std::vector<Rgb8> palette, std::span<const PictureColours> colours,
                         std::span<const Rgb8> fixed, int free_rounds, int shown_rounds,
                         std::span<const uint8_t> guesses) {
  // lloyd holds a reference to the by-value palette, which is moved into the result only after the
  // last call.
  Rounds lloyd(palette, colours, fixed, guesses);
  if (free_rounds > 0) {
    // Free rounds also end once a round gains less than this part of the error.
    constexpr double kGainWorthARound = 0.0005;
    double before = -1;
    for (int round = 0; round < free_rounds && lloyd.Run(false); ++round) {
      const double error = lloyd.Error();
      // The first round cannot stop here because before starts at -1; later, with an error of 1000
      // and before at 1000.4, the gain of 0.4 is under 0.5 and the free rounds end.
      if (before > 0 && before - error < kGainWorthARound * error) break;
      before = error;
    }
    lloyd.ToShown();
  }
  for (int round = 0; round < shown_rounds && lloyd.Run(true); ++round) {
  }
  // Errors may reassign and so rewrite the nearest indices, so it must come before TakeNearest.
  std::vector<double> errors = lloyd.Errors();
  return {std::move(palette), std::move(errors), lloyd.TakeNearest()};
}

}  // namespace raw
