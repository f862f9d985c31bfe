/*
 * Copies the screen's indices and colour table into a frame.
 */
#include "backends/record/frame.h"

namespace record {

void CaptureScreen(const vga::Screen& screen, Frame& frame) {
  frame.pixels = screen.indices();
  frame.palette = screen.palette();
}

}  // namespace record
