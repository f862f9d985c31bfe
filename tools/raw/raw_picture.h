// The RAW picture file the program loads: a 32-byte header, a 768-byte palette (256 entries of
// red, green, blue) and 320 x 200 colour indices, row by row from the top-left.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/raw/colour.h"

namespace raw {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kPixelBytes = kScreenWidth * kScreenHeight;
inline constexpr int kHeaderBytes = 32;
inline constexpr int kPaletteBytes = 768;
inline constexpr int kFileBytes = kHeaderBytes + kPaletteBytes + kPixelBytes;  // 64,800

struct RawPicture {
  Palette palette{};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPixelBytes);
};

// The file's bytes, with a header of zeros.
std::vector<uint8_t> EncodeRaw(const RawPicture& picture);

// A picture from its file's bytes. Like the loader, it reads the first 64,800 bytes and ignores
// the header and anything after; a shorter file is no picture.
std::optional<RawPicture> DecodeRaw(std::span<const uint8_t> bytes);

}  // namespace raw
