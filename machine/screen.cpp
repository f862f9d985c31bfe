#include "machine/screen.h"

#include <atomic>
#include <cstring>

namespace vga {
namespace {

// Versions are numbered across every screen of the process, so two screens of one version hold
// the same picture, whichever screen a display was handed last. 0 is the black screen's.
std::atomic<uint32_t> last_version{0};

uint32_t NextVersion() { return ++last_version; }

}  // namespace

Palette Widen(const ColourTable& colours) {
  Palette palette;
  for (size_t k = 0; k < colours.size(); ++k) {
    palette[3 * k] = Expand6To8(colours[k].r);
    palette[3 * k + 1] = Expand6To8(colours[k].g);
    palette[3 * k + 2] = Expand6To8(colours[k].b);
  }
  return palette;
}

Screen::Screen() = default;

void Screen::Update(const uint8_t* indices, const ColourTable& colours) {
  bool changed = false;
  if (std::memcmp(indices_.data(), indices, indices_.size()) != 0) {
    std::memcpy(indices_.data(), indices, indices_.size());
    changed = true;
  }
  if (colours != colours_) {
    colours_ = colours;
    palette_ = Widen(colours_);
    colours_version_ = NextVersion();
    changed = true;
  }
  if (changed) version_ = NextVersion();
}

}  // namespace vga
