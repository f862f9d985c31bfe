// The converter's quantiser as the native tool runs it: the core's (quantizer.h), with a pair's
// independent palettes side by side on threads, and a failure thrown as a ToolError.
#pragma once

#include <span>
#include <vector>

#include "tools/raw/quantise/quantizer.h"

namespace raw {

std::vector<RawPicture> QuantizeTogether(std::span<const FittedPicture> pictures,
                                         const QuantizeOptions& options);

}  // namespace raw
