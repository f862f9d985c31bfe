// The graphics screen drawn with the CRT look (see look::CrtLook) into a picture of any size, kept
// like SharpScaler's: an update draws again only the rows of the picture that show screen lines
// which changed since the last one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "backends/look/crt_look.h"
#include "machine/vga.h"

namespace host {

class CrtScaler {
 public:
  // A picture of this size (at least 1 x 1) in pixels of this layout, to be drawn whole by the
  // next update.
  void Resize(int width, int height, look::PixelLayout layout);
  // The next update draws the whole picture, as when the output has lost it.
  void Invalidate() { drawn_ = false; }

  // Brings the picture at out (pitch: pixels from one row to the next) up to date with the
  // screen's indices through the colour table. Returns the runs of rows drawn, top to bottom;
  // none when nothing changed.
  const std::vector<look::RowRun>& Update(const uint8_t* memory, const vga::Palette& colours,
                                          uint32_t* out, size_t pitch);

 private:
  std::optional<look::CrtLook> look_;
  std::array<uint8_t, vga::kScreenBytes> shown_{};  // the indices as last drawn
  vga::Palette colours_{};
  bool drawn_ = false;
  std::vector<look::RowRun> none_;
};

}  // namespace host
