#include "tools/record/geometry.h"

namespace record {

Geometry::Geometry(int scale, int height) : scale_(scale), width_(kWidth * scale), height_(height) {
  // A monitor spreads the 200 lines over the height of a 4:3 picture; by whole output rows some
  // lines are repeated once more than others (at 240 rows, every fifth).
  source_row_.resize(static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) source_row_[static_cast<size_t>(y)] = y * kHeight / height_;
}

int Geometry::FirstRow(int screen_y) const { return (screen_y * height_ + kHeight - 1) / kHeight; }

}  // namespace record
