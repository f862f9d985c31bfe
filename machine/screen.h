// The graphics screen as the emulated PC hands it to its back ends: the 64,000 colour indices mode
// 13h shows, the colour table as the DAC stores it (6 bits a component), a version that changes
// whenever either changes, and the table widened to 8 bits a component, made once per version.
// Displays and recorders show this and nothing else: none reads graphics memory or the DAC, and
// none widens a colour itself.
#pragma once

#include <array>
#include <cstdint>

#include "machine/vga.h"

namespace vga {

// 256 colours of red, green and blue, 8 bits each, entry after entry: the one palette of the
// project, the colour table widened as displays show it, and a RAW picture's as it is stored.
using Palette = std::array<uint8_t, 3 * 256>;

// The table with each component widened as Expand6To8 does, so 63 becomes 255 and a loader that
// keeps the top 6 bits reads the same levels back.
Palette Widen(const ColourTable& colours);

class Screen {
 public:
  using Indices = std::array<uint8_t, kScreenBytes>;

  // Black: every index 0 and every colour 0.
  Screen();

  // Takes these indices and this table. The version changes only when something differs, and
  // the palette is widened again only when the table does. Versions are unique in the process:
  // two screens of the same version show the same picture.
  void Update(const uint8_t* indices, const ColourTable& colours);

  const Indices& indices() const { return indices_; }
  const ColourTable& colours() const { return colours_; }
  const Palette& palette() const { return palette_; }
  uint32_t version() const { return version_; }
  // Changes whenever the colour table changes: a display converts its colours only then.
  uint32_t colours_version() const { return colours_version_; }

  // The same picture: indices and colours, whatever the versions.
  bool SamePicture(const Screen& other) const {
    return indices_ == other.indices_ && colours_ == other.colours_;
  }

 private:
  Indices indices_{};
  ColourTable colours_{};
  Palette palette_{};
  uint32_t version_ = 0;
  uint32_t colours_version_ = 0;
};

// The adapter's graphics screen as it stands: memory and the colour table in force, taken into a
// Screen only when asked, as a display takes it to show a frame.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  virtual const Screen& Take() = 0;
};

}  // namespace vga
