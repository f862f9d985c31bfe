// The RAW picture file the program loads: a 32-byte header (the loader skips it; the tools write
// zeros), a 768-byte palette (256 entries of red, green, blue, 8 bits each; the adapter keeps the
// top 6 bits), then the 320 x 200 colour indices, row by row from the top-left.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "machine/screen.h"

namespace tools {

inline constexpr size_t kRawHeaderBytes = 32;
inline constexpr size_t kRawPaletteBytes = sizeof(vga::Palette);
inline constexpr size_t kRawPixelBytes = vga::kScreenBytes;  // the graphics screen, 320 x 200
inline constexpr size_t kRawFileBytes = kRawHeaderBytes + kRawPaletteBytes + kRawPixelBytes;

struct RawFile {
  vga::Palette palette{};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kRawPixelBytes);
};

// The file's bytes, with a header of zeros; none unless the palette has 768 bytes and the pixels
// 64,000.
inline std::optional<std::vector<uint8_t>> EncodeRaw(std::span<const uint8_t> palette,
                                                     std::span<const uint8_t> pixels) {
  if (palette.size() != kRawPaletteBytes || pixels.size() != kRawPixelBytes) return std::nullopt;
  std::vector<uint8_t> bytes(kRawHeaderBytes, 0);
  bytes.reserve(kRawFileBytes);
  bytes.insert(bytes.end(), palette.begin(), palette.end());
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

// A picture from its file's bytes. As the loader does, it takes the first 64,800 bytes and
// ignores the header and anything after; a shorter file is no picture.
inline std::optional<RawFile> DecodeRaw(std::span<const uint8_t> bytes) {
  if (bytes.size() < kRawFileBytes) return std::nullopt;
  RawFile file;
  const auto palette = bytes.subspan(kRawHeaderBytes, kRawPaletteBytes);
  std::copy(palette.begin(), palette.end(), file.palette.begin());
  const auto pixels = bytes.subspan(kRawHeaderBytes + kRawPaletteBytes, kRawPixelBytes);
  std::copy(pixels.begin(), pixels.end(), file.pixels.begin());
  return file;
}

// What the screen shows of a palette byte: the level the adapter keeps, widened again.
constexpr uint8_t ShownByte(uint8_t byte) {
  return vga::Expand6To8(static_cast<uint8_t>(byte >> 2));
}

}  // namespace tools
