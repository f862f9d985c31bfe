/*
 * Keeps a copy of the indices and colours last drawn, so each update hands the CRT look only the
 * changed screen lines; until Resize has built the look, Update returns the empty run list.
 */
#include "backends/window/crt_scaler.h"

#include <cstring>

namespace host {

void CrtScaler::Resize(int width, int height, look::PixelLayout layout) {
  look_.emplace(width, height, layout);
  drawn_ = false;
}

const std::vector<look::RowRun>& CrtScaler::Update(const uint8_t* memory,
                                                   const vga::Palette& colours, uint32_t* out,
                                                   size_t pitch) {
  if (!look_) return none_;
  look::ChangedRows changed;
  // A first draw or any colour change affects every line, so all rows are marked without
  // comparing.
  if (!drawn_ || colours != colours_) {
    changed.set();
  } else {
    for (int y = 0; y < vga::kHeight; ++y) {
      const size_t at = static_cast<size_t>(y) * vga::kWidth;
      changed[static_cast<size_t>(y)] =
          std::memcmp(shown_.data() + at, memory + at, vga::kWidth) != 0;
    }
  }
  std::memcpy(shown_.data(), memory, shown_.size());
  colours_ = colours;
  drawn_ = true;
  if (changed.none()) return none_;
  return look_->Draw(shown_.data(), colours_, changed, out, pitch);
}

}  // namespace host
