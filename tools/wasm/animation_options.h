// The options of a GIF or WebP the recorder module makes, checked once for both ways of making
// one: from screens the caller gives, and from the whole run.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/record/geometry.h"

namespace cores {

// The picture's size, or nothing after a refusal (BS_REFUSED, with the recorder's words for the
// first option out of its range).
std::optional<record::Geometry> CheckAnimation(uint32_t kind, uint32_t width, uint32_t height,
                                               uint32_t loop, double hold_seconds);

}  // namespace cores
