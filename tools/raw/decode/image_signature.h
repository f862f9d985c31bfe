// Telling an ordinary image file by its first bytes, so that one given where a RAW picture is
// expected is refused instead of being shown as noise.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace raw {

// The name of the image format whose signature these bytes start with ("PNG", "JPEG", ...), or
// nothing.
std::optional<std::string> ImageFormatOf(std::span<const uint8_t> head);

}  // namespace raw
