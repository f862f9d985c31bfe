// Ordinary pictures in: JPEG, PNG, GIF (its first frame), WebP, TIFF, HEIC, AVIF and PNM, decoded
// by libvips, turned upright as their orientation tag says, brought from their colour profile to
// sRGB, and fitted to the screen. Large JPEGs are shrunk while they are decoded.
#pragma once

#include <string>

#include "tools/raw/screen_fit.h"

namespace raw {

// A limit well above any photograph, so a corrupt header cannot ask for gigabytes.
inline constexpr long long kMostPixels = 1LL << 26;  // 8192 x 8192

// The picture in the file at path, fitted to the screen; a ToolError says why when the file
// cannot be read or holds no picture the converter reads.
FittedPicture LoadPicture(const std::string& path, Fit fit);

}  // namespace raw
