// The shape of the picture a VGA monitor shows of mode 13h: 320 x 200 pixels fill a 4:3 screen,
// so each pixel is 5 wide by 6 tall (1.2 times as tall as wide). Every display and file that
// shows the screen as it looked takes its shape from here.
#pragma once

#include "machine/vga.h"

namespace vga {

inline constexpr int kAspectWidth = 4;
inline constexpr int kAspectHeight = 3;
// A pixel's own shape: 320 * 6 : 200 * 5 is 4:3.
inline constexpr int kPixelWidth = 5;
inline constexpr int kPixelHeight = 6;
static_assert(kWidth * kPixelWidth * kAspectHeight == kHeight * kPixelHeight * kAspectWidth);
// The screen's rows at 4:3 with square pixels: 320 x 240.
inline constexpr int kSquarePixelHeight = kWidth * kAspectHeight / kAspectWidth;

// A rectangle of an output, in its pixels (or character cells).
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// Where the 4:3 picture lies in an output of this size: as large as fits, rounded to the nearest
// whole pixel, centred (the spare pixel of an odd margin on the right or at the bottom).
constexpr Box PictureBox(int output_width, int output_height) {
  Box box{0, 0, output_width, output_height};
  if (output_width * kAspectHeight > output_height * kAspectWidth) {
    box.width = (output_height * kAspectWidth + kAspectHeight / 2) / kAspectHeight;
  } else {
    box.height = (output_width * kAspectHeight + kAspectWidth / 2) / kAspectWidth;
  }
  box.x = (output_width - box.width) / 2;
  box.y = (output_height - box.height) / 2;
  return box;
}

}  // namespace vga
