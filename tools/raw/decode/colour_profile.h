// A picture's own colour profile applied as the native converter has libvips apply it
// (image_loader.cpp: icc_transform to libvips' sRGB profile, 16 bits deep): lcms2 with the
// relative colorimetric intent, no black point compensation, and every pixel transformed on its
// own. Its 16-bit sRGB goes to FitToScreen16 (screen_fit.h), which turns it to light as libvips
// does, so a decoder outside libvips gives the native fitted picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace raw {

// width x height pixels of 8 bits, bands 1 (grey), 3 (RGB) or 4 (RGB and alpha), through
// profile into srgb_profile (libvips' own sRGB profile's bytes): 3 bands of 16 bits, or 4 with
// alpha's 8-bit values kept as they are. Nothing when libvips would not take the profile as it
// stands for these pixels (damaged, of another colour space, without the intent): it would use
// another, or none, and the caller decodes the picture as it otherwise would.
std::optional<std::vector<uint16_t>> ProfileToSrgb16(std::span<const uint8_t> pixels, int width,
                                                     int height, int bands,
                                                     std::span<const uint8_t> profile,
                                                     std::span<const uint8_t> srgb_profile);

}  // namespace raw
