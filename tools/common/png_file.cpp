#include "tools/common/png_file.h"

#include <png.h>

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

}  // namespace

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
