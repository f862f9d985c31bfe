#include "tools/record/geometry.h"

#include <algorithm>

namespace record {

Geometry::Geometry(int scale, int height)
    : scale_(scale),
      width_(kWidth * scale),
      height_(height),
      canvas_width_(width_),
      canvas_height_(height_) {
  // A monitor spreads the 200 lines over the height of a 4:3 picture; by whole output rows some
  // lines are repeated once more than others (at 240 rows, every fifth).
  source_row_.resize(static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) source_row_[static_cast<size_t>(y)] = y * kHeight / height_;
}

int Geometry::FirstRow(int screen_y) const { return (screen_y * height_ + kHeight - 1) / kHeight; }

Geometry Geometry::OnCanvas(int canvas_width, int canvas_height) const {
  Geometry placed = *this;
  placed.canvas_width_ = canvas_width;
  placed.canvas_height_ = canvas_height;
  placed.left_ = (canvas_width - width_) / 2 & ~1;
  placed.top_ = (canvas_height - height_) / 2 & ~1;
  return placed;
}

void PlaceOnCanvas(const std::vector<uint32_t>& picture, const Geometry& geometry,
                   std::vector<uint32_t>& canvas) {
  const auto canvas_width = static_cast<size_t>(geometry.canvas_width());
  const auto width = static_cast<size_t>(geometry.width());
  canvas.assign(canvas_width * static_cast<size_t>(geometry.canvas_height()), 0xFF000000u);
  for (int y = 0; y < geometry.height(); ++y) {
    std::copy_n(picture.data() + static_cast<size_t>(y) * width, width,
                canvas.data() + static_cast<size_t>(geometry.top() + y) * canvas_width +
                    static_cast<size_t>(geometry.left()));
  }
}

}  // namespace record
