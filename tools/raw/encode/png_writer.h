// RAW pictures out as PNG files, for looking at them with any picture viewer.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/raw/encode/raw_picture.h"

namespace raw {

// An indexed 8-bit PNG of 320 x 200 with a palette of 256 entries: the same indices, and each
// palette entry as the screen shows it (for files this converter makes, the same bytes).
std::vector<uint8_t> EncodeIndexedPng(const RawPicture& picture);

// A 320 x 240 truecolour PNG: the screen as a 4:3 monitor shows it, its rows stretched by 1.2 in
// linear light.
std::vector<uint8_t> EncodeAspectPng(const RawPicture& picture);

}  // namespace raw
