// Ordinary pictures in: JPEG, PNG, GIF (its first frame), WebP, TIFF, HEIC, AVIF and PNM, decoded
// by libvips, turned upright as their orientation tag says, brought from their colour profile to
// sRGB, and fitted to the screen. Large JPEGs are shrunk while they are decoded.
#pragma once

#include <string>

#include "tools/common/tool_error.h"
#include "tools/raw/fit/screen_fit.h"

namespace raw {

// The picture in the file at path, fitted to the screen; a ToolError says why when the file
// cannot be read or holds no picture the converter reads.
// Another picture may decode at the same time on another thread, each within its own budget.
FittedPicture LoadPicture(const std::string& path, Fit fit);

// A picture that failed while another decoded beside it, for a reason that may have been the
// other's (libvips' memory, or its messages, are shared): it is to be read again alone.
struct SharedLoadError : tools::ToolError {
  using tools::ToolError::ToolError;
};

}  // namespace raw
