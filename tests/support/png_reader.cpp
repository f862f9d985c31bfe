/*
 * Reads a PNG whole with libpng and no transformation, so the pixels keep their stored bit depth
 * and colour type, together with the palette and pHYs density when present. ReadPng owns the FILE
 * and closes it whether or not decoding succeeded. ReadPngInto reports any libpng error as false,
 * and ReadPng turns either failure into std::runtime_error.
 */
#include "tests/support/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

namespace testing_support {
namespace {

// libpng reports errors by a long jump; nothing here needs unwinding.
bool ReadPngInto(std::FILE* file, PngContents* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null png also leaves info null, so a failure to create either ends here.
  if (info == nullptr) return false;
  // libpng jumps back here on a read error, and the structures are freed before reporting failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->bit_depth = png_get_bit_depth(png, info);
  out->colour_type = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) & PNG_INFO_PLTE) {
    for (int i = 0; i < entries; ++i) {
      out->palette.insert(out->palette.end(), {palette[i].red, palette[i].green, palette[i].blue});
    }
  }
  png_uint_32 per_unit_x = 0, per_unit_y = 0;
  int unit = 0;
  // Only the two per-unit counts are kept; the unit itself is not.
  if (png_get_pHYs(png, info, &per_unit_x, &per_unit_y, &unit) & PNG_INFO_pHYs) {
    out->pixels_per_unit_x = static_cast<int>(per_unit_x);
    out->pixels_per_unit_y = static_cast<int>(per_unit_y);
  }
  // Row bytes follow the stored depth: a 640-wide 4-bit palette image has 320-byte rows.
  const size_t row_bytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  for (int y = 0; y < out->height; ++y) {
    out->pixels.insert(out->pixels.end(), rows[y], rows[y] + row_bytes);
  }
  // The rows belong to libpng and go with the structures, which is why they were copied first.
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngContents ReadPng(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path.string());
  PngContents contents;
  const bool read = ReadPngInto(file, &contents);
  // Closed before any throw, so the file is released on failure too.
  std::fclose(file);
  if (!read) throw std::runtime_error(path.string() + ": not a readable PNG");
  return contents;
}

}  // namespace testing_support
