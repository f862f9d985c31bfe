// The graphics screen as a CRT monitor of its time showed it, at any picture size: each of the 200
// lines a beam that glows brightest along its middle, wider for bright colours than for dark ones
// (so dark lines leave deeper gaps between them), softened a little along the line, behind a
// faint mask of red, green and blue stripes. Worked in linear light, and brightened so the
// picture as a whole stays about as bright as the sharp one.
//
// A picture is a function of the screen alone: the colour indices and the colour table. Drawing
// only the rows that show screen lines which changed gives the very picture a whole drawing gives.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/screen.h"

namespace look {

// The screen lines that changed since the picture was last drawn.
using ChangedRows = std::bitset<vga::kHeight>;

// Where the components of a 32-bit output pixel go; fixed_bits are set in every pixel (an opaque
// alpha).
struct PixelLayout {
  int red_shift = 16;
  int green_shift = 8;
  int blue_shift = 0;
  uint32_t fixed_bits = 0xFF000000u;  // 0xAARRGGBB words
};

// Picture rows drawn by one update: first, and how many after it.
struct RowRun {
  int first;
  int count;
};

class CrtLook {
 public:
  // A picture of width x height pixels (at least 1 x 1) filled by the screen.
  CrtLook(int width, int height, PixelLayout layout = {});

  int width() const { return width_; }
  int height() const { return height_; }

  // Draws into out (pitch: pixels from one row to the next) the picture rows that show any of the
  // changed screen lines; all of them when every line changed. indices: the 64,000 colour indices.
  // Returns the runs of rows drawn, top to bottom.
  const std::vector<RowRun>& Draw(const uint8_t* indices, const vga::Palette& colours,
                                  const ChangedRows& changed, uint32_t* out, size_t pitch);

 private:
  // Weights of neighbouring screen pixels, or lines, for one picture column or row.
  struct Taps {
    int first = 0;      // the first screen pixel or line
    size_t offset = 0;  // where its weights start in the table
    int count = 0;
  };
  void MakeColumns();
  void MakeRows();
  void MakeMask();
  // Screen line y softened across the picture's width, in linear light, into the ring of lines.
  const float* SoftLine(int y);

  int width_, height_;
  PixelLayout layout_;
  std::vector<Taps> columns_;
  std::vector<float> column_weights_;
  // Each row's lines, two weights each: the beam of a dark colour and the beam of a bright one.
  std::vector<Taps> rows_;
  std::vector<float> row_weights_;
  // The red, green and blue gain of each column, the overall gain included, in steps of the sRGB
  // table.
  std::vector<float> mask_;

  // Per draw.
  const uint8_t* indices_ = nullptr;
  std::array<float, 768> linear_colours_{};
  std::vector<float> line_linear_;  // one screen line's 320 pixels in linear light
  static constexpr int kRing = 8;   // softened lines kept: more than a row ever takes
  std::vector<float> ring_;
  std::array<int, kRing> ring_line_{};
  std::vector<float> sum_;      // one picture row's light
  std::vector<int32_t> steps_;  // and its steps in the sRGB table
  std::vector<RowRun> runs_;
};

}  // namespace look
