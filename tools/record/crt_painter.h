// The screen drawn with the CRT look at an output's size, for the video and the PNG pictures. Kept
// from frame to frame, so each frame draws again only the rows showing lines that changed.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/look/crt_look.h"
#include "backends/record/frame.h"
#include "tools/record/geometry.h"

namespace record {

class CrtPainter {
 public:
  explicit CrtPainter(const Geometry& geometry);

  // The frame as opaque 0xAARRGGBB words, width x height of the geometry.
  const std::vector<uint32_t>& Paint(const Frame& frame);

 private:
  look::CrtLook look_;
  std::vector<uint32_t> argb_;
  Frame last_{};
  bool painted_ = false;
};

// 0xAARRGGBB words as red, green, blue bytes.
std::vector<uint8_t> RgbBytes(const std::vector<uint32_t>& argb);

}  // namespace record
