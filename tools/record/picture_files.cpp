#include "tools/record/picture_files.h"

#include <png.h>
#include <zlib.h>

#include <vector>

#include "tools/record/enlarge.h"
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

namespace {

void PutBigEndian(std::string& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
}

// A pHYs chunk: pixels per unit across and down, the unit unknown (only their ratio counts).
std::string PixelShapeChunk(uint32_t per_unit_x, uint32_t per_unit_y) {
  std::string chunk;
  PutBigEndian(chunk, 9);
  chunk += "pHYs";
  PutBigEndian(chunk, per_unit_x);
  PutBigEndian(chunk, per_unit_y);
  chunk.push_back(0);
  const auto* typed = reinterpret_cast<const Bytef*>(chunk.data() + 4);
  PutBigEndian(chunk, static_cast<uint32_t>(crc32(0, typed, static_cast<uInt>(chunk.size() - 4))));
  return chunk;
}

// Where the first IDAT chunk starts, walking the chunks from the signature on.
size_t FirstImageData(const std::string& png) {
  size_t at = 8;
  while (at + 8 <= png.size() && png.compare(at + 4, 4, "IDAT") != 0) {
    uint32_t length = 0;
    for (size_t k = 0; k < 4; ++k) length = length << 8 | static_cast<uint8_t>(png[at + k]);
    at += 12 + length;
  }
  return at;
}

}  // namespace

void WritePng(const Frame& frame, const Geometry& geometry, const std::string& path,
              PixelShape shape) {
  std::vector<uint8_t> indices;
  Enlarge(frame, geometry, SameIndices(), indices);

  OutputFile out(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(geometry.width());
  image.height = static_cast<png_uint_32>(geometry.height());
  // A colour-mapped image of 256 entries is written as an 8-bit palette PNG: PLTE holds the
  // palette as given and the pixels keep their indices.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  png_alloc_size_t size = 0;
  std::string bytes;
  const bool written =
      png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0,
                                frame.palette.data()) &&
      (bytes.resize(size), png_image_write_to_memory(&image, bytes.data(), &size, 0, indices.data(),
                                                     0, frame.palette.data()));
  if (!written) {
    const std::string message = image.message;
    png_image_free(&image);
    throw OutputError("cannot write '" + path + "': " + message);
  }
  bytes.resize(size);
  if (shape == PixelShape::kStated && geometry.keeps_pixel_shape()) {
    // The screen's pixels are 5 wide by 6 tall on a 4:3 monitor: 6 of them across take the room
    // of 5 down. Viewers that read the chunk show the picture at 4:3.
    bytes.insert(FirstImageData(bytes), PixelShapeChunk(6, 5));
  }
  out.Write(bytes);
  out.Commit();
}

}  // namespace record
