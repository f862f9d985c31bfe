// Bringing a palette closer to the pictures it shows, by the very error a PSNR measures: squared
// distance in sRGB, through the colours the screen can show.
#pragma once

#include <span>
#include <vector>

#include "tools/raw/fit/colour.h"
#include "tools/raw/quantise/nearest_colour.h"

namespace raw {

// A picture's colours, each with its number of pixels: its exact colours, or these gathered by
// the cells of a 64-level grid, each cell's colours into their mean. Colours closer than the
// screen's levels are shown alike, and rounds over cells run over far fewer colours (a third, for
// a plasma fractal of 60,000), though they measure the error less exactly.
struct WeighedColours {
  std::vector<Rgb8> colours;
  std::vector<double> counts;
  double pixels = 0;
  double scatter = 0;  // the squared distances of the colours gathered from their cell's mean
  std::vector<uint32_t> cell_of_colour;  // for gathered colours: each exact colour's cell
};
WeighedColours ExactColours(const ColourHistogram& histogram);
WeighedColours GatherCells(const ColourHistogram& histogram);

// Some pictures' colours, each picture's pixels counting weight times.
struct PictureColours {
  const WeighedColours* colours;
  double weight;
};

struct Refinement {
  std::vector<Rgb8> palette;
  // Each picture's mean squared error per component through it, as measured over the colours
  // given (gathered colours count their distance from their cell's mean as well).
  std::vector<double> errors;
  // Each colour's nearest palette colour, the pictures' colours one after another: a good guess
  // for another search.
  std::vector<uint8_t> nearest;
};

// Lloyd's rounds: every colour goes to its nearest palette colour, then every palette colour
// moves to the mean of those it drew. A palette colour that draws nothing moves to the colour
// worst off, one a round. Colours in fixed stay where they are.
//
// First up to free_rounds rounds free to move anywhere in sRGB, which lets colours travel, fewer
// once a round gains next to nothing; the palette then moves to the nearest colours the screen
// shows. Then up to shown_rounds rounds on the colours the screen shows (each component to the
// shown value nearest the mean), fewer once nothing moves: in these, neither step can raise the
// error, so they never make the palette they start from worse. Guesses, when given, are a guess at
// each colour's nearest palette colour, as in Refinement::nearest. The palette may come out with
// a colour twice; the later one is then no colour's nearest.
Refinement RefinePalette(std::vector<Rgb8> palette, std::span<const PictureColours> colours,
                         std::span<const Rgb8> fixed, int free_rounds, int shown_rounds,
                         std::span<const uint8_t> guesses = {});

}  // namespace raw
