/*
 * Converts between RawPicture and the tools RAW file record, field by field.
 */
#include "tools/raw/encode/raw_picture.h"

namespace raw {

std::vector<uint8_t> EncodeRaw(const RawPicture& picture) {
  return *tools::EncodeRaw(picture.palette, picture.pixels);  // a RawPicture has 64,000 pixels
}

std::optional<RawPicture> DecodeRaw(std::span<const uint8_t> bytes) {
  std::optional<tools::RawFile> file = tools::DecodeRaw(bytes);
  if (!file) return std::nullopt;
  RawPicture picture;
  picture.palette = file->palette;
  // The decoded file is local, so its pixels are moved rather than copied.
  picture.pixels = std::move(file->pixels);
  return picture;
}

}  // namespace raw
