// The size a recorded picture is written at: whole-pixel enlargement, and optionally the rows
// stretched to 4:3 as a VGA monitor shows the 320 x 200 mode (320 x 240 at scale 1).
#pragma once

#include <cstddef>
#include <vector>

namespace record {

class Geometry {
 public:
  Geometry(int scale, bool aspect);

  int width() const { return width_; }
  int height() const { return height_; }
  int scale() const { return scale_; }

  // The screen row that output row y shows.
  int SourceRow(int y) const { return source_row_[static_cast<size_t>(y)]; }
  // The first output row showing screen row y; FirstRow(200) is the height.
  int FirstRow(int screen_y) const;

 private:
  int scale_;
  int width_;
  int height_;
  std::vector<int> source_row_;
};

}  // namespace record
