#include "tools/record/picture_files.h"

#include <png.h>

#include <vector>

#include "tools/record/output_file.h"

namespace record {

void WriteRaw(const Frame& frame, const std::string& path) {
  OutputFile out(path);
  const uint8_t header[32] = {};
  out.Write(header, sizeof header);
  out.Write(frame.palette.data(), frame.palette.size());
  out.Write(frame.pixels.data(), frame.pixels.size());
  out.Commit();
}

void WritePng(const Frame& frame, const Geometry& geometry, const std::string& path) {
  const auto width = static_cast<size_t>(geometry.width());
  const auto scale = static_cast<size_t>(geometry.scale());
  std::vector<uint8_t> indices(width * static_cast<size_t>(geometry.height()));
  for (int y = 0; y < geometry.height(); ++y) {
    const uint8_t* source = frame.pixels.data() + geometry.SourceRow(y) * kWidth;
    uint8_t* row = indices.data() + static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) row[x] = source[x / scale];
  }

  OutputFile out(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(geometry.width());
  image.height = static_cast<png_uint_32>(geometry.height());
  // A colour-mapped image of 256 entries is written as an 8-bit palette PNG: PLTE holds the
  // palette as given and the pixels keep their indices.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  if (!png_image_write_to_stdio(&image, out.stream(), 0, indices.data(), 0, frame.palette.data())) {
    throw OutputError("cannot write '" + path + "': " + image.message);
  }
  png_image_free(&image);
  out.Commit();
}

}  // namespace record
