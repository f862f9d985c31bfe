// The size a recorded picture is written at: each screen pixel a whole number of pixels wide, and
// the 200 rows spread over the height by whole rows, as evenly as they go. A VGA monitor shows the
// 320 x 200 mode at 4:3, so 4:3 sizes (320 x 240, 640 x 480, ...) show the screen as it looked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/record/frame.h"
#include "machine/monitor.h"

namespace record {

class Geometry {
 public:
  // scale: the width of a screen pixel; height: at least 200.
  Geometry(int scale, int height);
  // The screen enlarged by scale, with the rows stretched to 4:3 or not.
  Geometry(int scale, bool aspect)
      : Geometry(scale, (aspect ? vga::kSquarePixelHeight : kHeight) * scale) {}
  // The screen as stored: 320 x 200.
  static Geometry Raw() { return Geometry(1, false); }

  // The same picture in the middle of a black canvas at least its size, its corner at even
  // coordinates (as a WebP stores a frame's), for the shapes platforms ask for.
  Geometry OnCanvas(int canvas_width, int canvas_height) const;

  // The picture's size.
  int width() const { return width_; }
  int height() const { return height_; }
  // The size of the whole output, and where the picture's corner is on it; the picture itself
  // unless on a canvas.
  int canvas_width() const { return canvas_width_; }
  int canvas_height() const { return canvas_height_; }
  int left() const { return left_; }
  int top() const { return top_; }
  bool on_canvas() const { return canvas_width_ != width_ || canvas_height_ != height_; }
  int scale() const { return scale_; }
  // Whether each screen pixel keeps its shape, 5 wide by 6 tall, rather than showing as on a 4:3
  // monitor.
  bool keeps_pixel_shape() const { return height_ == kHeight * scale_; }

  // The screen row that output row y shows.
  int SourceRow(int y) const { return source_row_[static_cast<size_t>(y)]; }
  // The first output row showing screen row y; FirstRow(200) is the height.
  int FirstRow(int screen_y) const;

 private:
  int scale_;
  int width_;
  int height_;
  int canvas_width_;
  int canvas_height_;
  int left_ = 0;
  int top_ = 0;
  std::vector<int> source_row_;
};

// The picture, width x height of the geometry, placed on its canvas; the rest opaque black.
void PlaceOnCanvas(const std::vector<uint32_t>& picture, const Geometry& geometry,
                   std::vector<uint32_t>& canvas);

}  // namespace record
