#include "backends/live/live_display.h"

#include <thread>

#include "machine/vga.h"

namespace host {

void LiveDisplay::ModeSet(uint8_t mode, vga::ScreenSource& screen) {
  const bool graphics = mode == vga::kGraphicsMode;
  if (graphics != graphics_shown_) {
    graphics_shown_ = graphics;
    ShowGraphics(graphics);
  }
  if (graphics_shown_) Present(screen);
}

void LiveDisplay::Progress(const pc::Moment& moment, vga::ScreenSource& screen) {
  // The run goes as far ahead of its time as the last frame took to draw, so that the frame drawn
  // now is on the screen at its moment however slowly frames are drawn: the final screen too.
  const auto due = pacer_.DueTime(moment.emulated_ns);
  const auto start = graphics_shown_ ? due - pacer_.FrameCost() : due;
  if (start > Pacer::Clock::now()) std::this_thread::sleep_until(start);
  if (graphics_shown_ && pacer_.FrameDue()) {
    Present(screen);
    pacer_.FramePresented();
  }
}

bool LiveDisplay::WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) {
  // Whatever the program drew last is on the screen before it waits.
  if (graphics_shown_) Present(screen);
  const bool typed = WaitForKeys(console, keys, screen);
  pacer_.HeldUp();
  return typed;
}

}  // namespace host
