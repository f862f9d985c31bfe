/*
 * Copies the screen's index bytes and its colour table, widened, into a Frame.
 */
#include "tools/record/frame.h"

#include <cstring>

namespace record {

void CaptureScreen(Frame& frame) {
  std::memcpy(frame.pixels.data(), vga::memory, frame.pixels.size());
  frame.palette = tools::WidenColourTable(vga::Colours());
}

}  // namespace record
