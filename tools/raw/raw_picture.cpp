/*
 * Converts a RawPicture, whose palette holds Rgb8 entries, to and from file bytes through the
 * tools library's raw encoding, which keeps the palette as 768 flat bytes of red, green and blue.
 */
#include "tools/raw/raw_picture.h"

namespace raw {

std::vector<uint8_t> EncodeRaw(const RawPicture& picture) {
  tools::RawPalette palette;
  for (size_t k = 0; k < picture.palette.size(); ++k) {
    const Rgb8 c = picture.palette[k];
    palette[3 * k] = c.r;
    palette[3 * k + 1] = c.g;
    palette[3 * k + 2] = c.b;
  }
  return *tools::EncodeRaw(palette, picture.pixels);  // a RawPicture has 64,000 pixels
}

std::optional<RawPicture> DecodeRaw(std::span<const uint8_t> bytes) {
  std::optional<tools::RawFile> file = tools::DecodeRaw(bytes);
  if (!file) return std::nullopt;
  RawPicture picture;
  for (size_t k = 0; k < picture.palette.size(); ++k) {
    // Entry k reads bytes 3k to 3k+2; entry 2, for instance, takes bytes 6, 7 and 8.
    picture.palette[k] = {file->palette[3 * k], file->palette[3 * k + 1], file->palette[3 * k + 2]};
  }
  picture.pixels = std::move(file->pixels);
  return picture;
}

}  // namespace raw
