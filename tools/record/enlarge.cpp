/*
 * Builds the 256-entry tables Enlarge maps colour indices through: opaque ARGB words from a colour
 * table, or each index itself.
 */
#include "tools/record/enlarge.h"

namespace record {

std::array<uint32_t, 256> ArgbOf(const vga::Palette& palette) {
  std::array<uint32_t, 256> argb;
  for (size_t k = 0; k < argb.size(); ++k) {
    argb[k] = 0xFF000000u | uint32_t{palette[3 * k]} << 16 | uint32_t{palette[3 * k + 1]} << 8 |
              palette[3 * k + 2];
  }
  return argb;
}

std::array<uint8_t, 256> SameIndices() {
  std::array<uint8_t, 256> same;
  for (size_t k = 0; k < same.size(); ++k) same[k] = static_cast<uint8_t>(k);
  return same;
}

}  // namespace record
