#include "tools/common/png_file.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>

namespace tools {
namespace {

// What one encoding writes, and the error that stopped it.
struct Encoding {
  std::vector<uint8_t> bytes;
  std::string error;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
  encoding->error = message;
#ifdef PNG_SETJMP_SUPPORTED
  png_longjmp(png, 1);
#else
  StopOnPngError(message);
#endif
}

// Warnings change nothing in the file: they are not shown.
void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, size_t length) {
  auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
  encoding->bytes.insert(encoding->bytes.end(), data, data + length);
}

void Flush(png_structp) {}

struct Picture {
  int width;
  int height;
  const uint8_t* pixels;
  size_t row_bytes;
  const uint8_t* palette;  // 256 colours of red, green, blue; null for a truecolour picture
};

// The chunks as libpng's simplified writer makes them for an 8-bit picture in sRGB: IHDR, sRGB
// (perceptual), PLTE for an indexed picture, the rows filtered and compressed as libpng does by
// default, IEND. False when libpng failed (where it can come back).
bool Write(png_structp png, png_infop info, const Picture& picture) {
#ifdef PNG_SETJMP_SUPPORTED
  if (setjmp(png_jmpbuf(png))) return false;
#endif
#ifdef PNG_BENIGN_ERRORS_SUPPORTED
  png_set_benign_errors(png, 0);  // anything amiss is an error
#endif
  png_set_write_fn(png, png_get_error_ptr(png), Append, Flush);
  const bool indexed = picture.palette != nullptr;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (indexed) {
    std::array<png_color, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i) {
      colours[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  }
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.pixels + static_cast<size_t>(y) * picture.row_bytes);
  }
  png_write_end(png, info);
  return true;
}

Outcome<std::vector<uint8_t>> Encode(const Picture& picture) {
  Encoding encoding;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, OnError, OnWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Failure{"cannot make the PNG: out of memory"};
  }
  const bool made = Write(png, info, picture);
  png_destroy_write_struct(&png, &info);
  if (!made) return Failure{"cannot make the PNG: " + encoding.error};
  return std::move(encoding.bytes);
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

Outcome<std::vector<uint8_t>> EncodeIndexedPng(int width, int height,
                                               std::span<const uint8_t> indices,
                                               std::span<const uint8_t> palette) {
  return Encode({width, height, indices.data(), static_cast<size_t>(width), palette.data()});
}

Outcome<std::vector<uint8_t>> EncodeRgbPng(int width, int height, std::span<const uint8_t> rgb) {
  return Encode({width, height, rgb.data(), static_cast<size_t>(width) * 3, nullptr});
}

}  // namespace tools
