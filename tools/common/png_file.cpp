#include "tools/common/png_file.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>

#include "tools/common/tool_error.h"

namespace tools {
namespace {

std::vector<uint8_t> Encode(png_image& image, const void* pixels, const void* colour_map) {
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  // The first call measures, the second writes.
  bool made = png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colour_map);
  if (made) {
    bytes.resize(size);
    made = png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colour_map);
  }
  if (!made) {
    const std::string message = image.message;
    png_image_free(&image);
    throw ToolError("cannot make the PNG: " + message);
  }
  bytes.resize(size);
  png_image_free(&image);
  return bytes;
}

png_image Image(int width, int height, png_uint_32 format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  return image;
}

void PutBigEndian(uint8_t* at, uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (24 - 8 * k));
}

// Where the first IDAT chunk starts, walking the chunks from the signature on.
size_t FirstImageData(const std::vector<uint8_t>& png) {
  size_t at = 8;
  while (at + 8 <= png.size() && !std::equal(&png[at + 4], &png[at + 8], "IDAT")) {
    uint32_t length = 0;
    for (size_t k = 0; k < 4; ++k) length = length << 8 | png[at + k];
    at += 12 + length;
  }
  return at;
}

}  // namespace

void StatePixelShape(std::vector<uint8_t>& png, uint32_t per_unit_x, uint32_t per_unit_y) {
  // Length 9, the type, the pixels per unit across and down, the unit (0: unknown), the CRC of
  // the type and the data.
  std::array<uint8_t, 21> chunk{0, 0, 0, 9, 'p', 'H', 'Y', 's'};
  PutBigEndian(&chunk[8], per_unit_x);
  PutBigEndian(&chunk[12], per_unit_y);
  PutBigEndian(&chunk[17], static_cast<uint32_t>(crc32(0, &chunk[4], 13)));
  const size_t at = std::min(FirstImageData(png), png.size());
  png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
}

std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const uint8_t> palette) {
  // A colour-mapped image of 256 entries is written as an 8-bit palette PNG: PLTE holds the
  // palette as given and the pixels keep their indices.
  png_image image = Image(width, height, PNG_FORMAT_RGB_COLORMAP);
  image.colormap_entries = 256;
  return Encode(image, indices.data(), palette.data());
}

std::vector<uint8_t> EncodeRgbPng(int width, int height, std::span<const uint8_t> rgb) {
  png_image image = Image(width, height, PNG_FORMAT_RGB);
  return Encode(image, rgb.data(), nullptr);
}

}  // namespace tools
