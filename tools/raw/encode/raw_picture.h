// A picture as the converter makes it, ready to be written as a RAW picture file
// (tools/common/raw_file.h): 256 colours and the 320 x 200 colour indices.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/common/raw_file.h"
#include "tools/raw/fit/colour.h"

namespace raw {

inline constexpr int kScreenWidth = vga::kWidth;
inline constexpr int kScreenHeight = vga::kHeight;
inline constexpr int kPixelBytes = static_cast<int>(tools::kRawPixelBytes);
inline constexpr int kHeaderBytes = static_cast<int>(tools::kRawHeaderBytes);
inline constexpr int kPaletteBytes = static_cast<int>(tools::kRawPaletteBytes);
inline constexpr int kFileBytes = static_cast<int>(tools::kRawFileBytes);  // 64,800

struct RawPicture {
  vga::Palette palette{};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPixelBytes);
};

// The file's bytes, with a header of zeros.
std::vector<uint8_t> EncodeRaw(const RawPicture& picture);

// A picture from its file's bytes. Like the loader, it reads the first 64,800 bytes and ignores
// the header and anything after; a shorter file is no picture.
std::optional<RawPicture> DecodeRaw(std::span<const uint8_t> bytes);

}  // namespace raw
