// Ordinary pictures in: JPEG, PNG, GIF (its first frame), WebP, TIFF, HEIC, AVIF and PNM, decoded
// by libvips, turned upright as their orientation tag says, brought from their colour profile to
// sRGB, and fitted to the screen. Large JPEGs are shrunk while they are decoded.
#pragma once

#include <string>

#include "tools/raw/screen_fit.h"

namespace raw {

// The picture in the file at path, fitted to the screen; a ToolError says why when the file
// cannot be read or holds no picture the converter reads.
FittedPicture LoadPicture(const std::string& path, Fit fit);

}  // namespace raw
