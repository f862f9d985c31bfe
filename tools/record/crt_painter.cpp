/*
 * Draws frames through the CRT look into one reused ARGB buffer, comparing each frame with the
 * last to redraw only changed rows, and turns ARGB words into RGB bytes.
 */
#include "tools/record/crt_painter.h"

#include <cstring>

namespace record {

CrtPainter::CrtPainter(const Geometry& geometry)
    : look_(geometry.width(), geometry.height()),
      argb_(static_cast<size_t>(geometry.width()) * geometry.height()) {}

const std::vector<uint32_t>& CrtPainter::Paint(const Frame& frame) {
  look::ChangedRows changed;
  // On the first frame, or after a colour table change, every row is redrawn, since any row's
  // colours may differ.
  if (!painted_ || frame.palette != last_.palette) {
    changed.set();
  } else {
    for (int y = 0; y < kHeight; ++y) {
      const size_t at = static_cast<size_t>(y) * kWidth;
      changed[static_cast<size_t>(y)] =
          std::memcmp(frame.pixels.data() + at, last_.pixels.data() + at, kWidth) != 0;
    }
  }
  // With nothing changed, Draw is skipped and argb_ still holds the previous picture.
  if (changed.any()) {
    look_.Draw(frame.pixels.data(), frame.palette, changed, argb_.data(),
               static_cast<size_t>(look_.width()));
  }
  last_ = frame;
  painted_ = true;
  return argb_;
}

std::vector<uint8_t> RgbBytes(const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> rgb(argb.size() * 3);
  for (size_t k = 0; k < argb.size(); ++k) {
    // The shifts keep red, green and blue and drop the alpha byte.
    rgb[3 * k] = static_cast<uint8_t>(argb[k] >> 16);
    rgb[3 * k + 1] = static_cast<uint8_t>(argb[k] >> 8);
    rgb[3 * k + 2] = static_cast<uint8_t>(argb[k]);
  }
  return rgb;
}

}  // namespace record
