// The graphics screen as a sixel image, for terminals that draw pixels: the 256-colour screen and
// its colour table go to the encoder as they are, each pixel enlarged to terminal pixels at 4:3.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/screen.h"

struct sixel_dither;
struct sixel_output;

namespace host {

// Where the image sits: in cells (for the cursor) and its size in terminal pixels.
struct SixelArea {
  int left = 0, top = 0;  // cell column and row of its top-left corner, from 0
  int width_px = vga::kWidth;
  int height_px = 240;
  bool operator==(const SixelArea&) const = default;
};

// The largest 4:3 image that fits a terminal of cols x rows cells of cell_w x cell_h pixels,
// leaving the last row free (an image touching the bottom would scroll the screen), in whole
// multiples of 320 x 240 where it is that large (twice that at most), centred.
SixelArea FitSixel(int cols, int rows, int cell_w, int cell_h);

class SixelPainter {
 public:
  SixelPainter();
  ~SixelPainter();
  SixelPainter(const SixelPainter&) = delete;
  SixelPainter& operator=(const SixelPainter&) = delete;

  void Resize(int cols, int rows, int cell_w, int cell_h);

  // The terminal no longer shows what was sent.
  void Forget();

  // Appends the image at its place; nothing when nothing visible changed. False if the encoder
  // failed, with out unchanged.
  bool Paint(const vga::Screen& screen, std::string& out);

 private:
  SixelArea area_;
  sixel_dither* dither_ = nullptr;
  sixel_output* output_ = nullptr;
  std::string* sink_ = nullptr;           // where the encoder's bytes go during Paint
  std::vector<uint8_t> scaled_;           // colour indices at the image's size
  std::optional<uint32_t> last_version_;  // the screen sent last, to skip it again
  bool must_clear_ = true;

  static int Collect(char* data, int size, void* self);
};

}  // namespace host
