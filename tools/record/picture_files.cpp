#include "tools/record/picture_files.h"

#include "tools/common/png_file.h"
#include "tools/common/raw_file.h"

namespace record {

std::vector<uint8_t> RawBytes(const Frame& frame) {
  return tools::EncodeRaw(frame.palette, frame.pixels);
}

std::vector<uint8_t> PngBytes(const Frame& frame, const Geometry& geometry) {
  const auto width = static_cast<size_t>(geometry.width());
  const auto scale = static_cast<size_t>(geometry.scale());
  std::vector<uint8_t> indices(width * static_cast<size_t>(geometry.height()));
  for (int y = 0; y < geometry.height(); ++y) {
    const uint8_t* source = frame.pixels.data() + geometry.SourceRow(y) * kWidth;
    uint8_t* row = indices.data() + static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) row[x] = source[x / scale];
  }
  return tools::EncodeIndexedPng(geometry.width(), geometry.height(), indices, frame.palette);
}

}  // namespace record
