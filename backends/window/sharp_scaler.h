// The graphics screen scaled to a picture of any size so that it stays sharp: as if enlarged by
// whole pixels first and only that smoothed down to the final size, so each pixel of the picture
// blends at most two screen pixels across and two down, and integer sizes show no blur at all.
// Done in one pass, and kept: an update draws again only the rows of the picture that show screen
// rows which changed since the last one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/look/crt_look.h"
#include "machine/vga.h"

namespace host {

class SharpScaler {
 public:
  // Picture rows drawn by one update: first, and how many after it.
  using RowRun = look::RowRun;
  // The colour of each index as a 32-bit pixel of the output's format, 8 bits per component.
  using PixelColours = std::array<uint32_t, 256>;

  // A picture of this size (at least 1 x 1), to be drawn whole by the next update.
  void Resize(int width, int height);
  // The next update draws the whole picture, as when the output has lost it.
  void Invalidate() { drawn_ = false; }

  // Brings the picture at out (pitch: pixels from one row to the next) up to date with the
  // screen's indices through colours. Returns the runs of rows drawn, top to bottom; none when
  // nothing changed.
  const std::vector<RowRun>& Update(const uint8_t* memory, const PixelColours& colours,
                                    uint32_t* out, size_t pitch);

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // Where one output column or row takes its colour: screen pixel a, blended with b by weight
  // w/256 (w is 0 when it shows a alone).
  struct Tap {
    uint16_t a, b, w;
  };
  static std::vector<Tap> Taps(int screen_size, int picture_size);
  // Screen row y across the picture's width, into row_cache_.
  void ScaleRow(int y);
  uint32_t* CachedRow(int y) { return row_cache_.data() + static_cast<size_t>(y) * width_; }

  int width_ = 0, height_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> row_cache_;                 // every screen row scaled across, as last drawn
  std::array<uint8_t, vga::kScreenBytes> shown_{};  // the indices as last drawn
  PixelColours colours_{};
  bool drawn_ = false;
  std::vector<RowRun> runs_;
};

}  // namespace host
