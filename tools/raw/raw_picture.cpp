#include "tools/raw/raw_picture.h"

#include <algorithm>

namespace raw {

std::vector<uint8_t> EncodeRaw(const RawPicture& picture) {
  std::vector<uint8_t> bytes(kFileBytes, 0);
  uint8_t* out = bytes.data() + kHeaderBytes;
  for (const Rgb8& c : picture.palette) {
    *out++ = c.r;
    *out++ = c.g;
    *out++ = c.b;
  }
  std::copy(picture.pixels.begin(), picture.pixels.end(), out);
  return bytes;
}

std::optional<RawPicture> DecodeRaw(std::span<const uint8_t> bytes) {
  if (bytes.size() < static_cast<size_t>(kFileBytes)) return std::nullopt;
  RawPicture picture;
  const uint8_t* in = bytes.data() + kHeaderBytes;
  for (Rgb8& c : picture.palette) {
    c = {in[0], in[1], in[2]};
    in += 3;
  }
  std::copy(in, in + kPixelBytes, picture.pixels.begin());
  return picture;
}

}  // namespace raw
