#include "backends/browser/browser_display.h"

#include "backends/browser/page.h"

namespace host {

void BrowserDisplay::ModeSet(uint8_t mode, vga::ScreenSource& screen) {
  source_ = &screen;
  const bool graphics = mode == vga::kGraphicsMode;
  if (graphics != graphics_shown_) {
    graphics_shown_ = graphics;
    page_show_graphics(graphics ? 1 : 0);
  }
}

void BrowserDisplay::NextFrame() {
  pacer_.FrameBegins();
  if (page_next_frame() != 0) pacer_.HeldUp();
  pacer_.FramePresented();
}

void BrowserDisplay::Progress(const pc::Moment& moment, vga::ScreenSource& screen) {
  source_ = &screen;
  // Ahead of time: frames go by until the frame nearest the due time, so that a page whose frames
  // are slow shows each moment at most half a frame early or late, never a whole frame late.
  // Behind: one frame whenever one is due and would not make the next moment late, which also
  // keeps the page answering however long the run.
  const auto due = pacer_.DueTime(moment.emulated_ns);
  while (Pacer::Clock::now() + pacer_.FrameCost() / 2 < due) NextFrame();
  if (pacer_.FrameDue()) NextFrame();
  if (moment.kind == pc::Moment::kPassBegins || moment.kind == pc::Moment::kPassEnds) {
    page_pass(moment.kind == pc::Moment::kPassEnds ? 1 : 0, moment.value);
  }
  // The key wait with the graphics screen shown is the program's last, whether or not a key
  // typed ahead answers it.
  if (moment.kind == pc::Moment::kKeyWait && graphics_shown_) {
    page_run_state(static_cast<int>(RunState::kFinalWait));
  }
}

void BrowserDisplay::Bells(int count, bool heard) {
  if (heard) page_bells(count);
}

bool BrowserDisplay::WaitKeys(pc::Console&, pc::KeyBuffer& keys, vga::ScreenSource& screen) {
  source_ = &screen;
  // The page draws the screen as it stands before the wait, and whenever it must redraw.
  if (typed_.empty()) {
    while (typed_.empty()) page_wait_keys();
    pacer_.HeldUp();
  }
  keys.insert(keys.end(), typed_.begin(), typed_.end());
  typed_.clear();
  if (!first_key_taken_) {
    first_key_taken_ = true;
    page_run_state(static_cast<int>(RunState::kRunning));
  }
  return true;
}

const vga::Screen& BrowserDisplay::Screen() {
  static const vga::Screen black;
  return source_ != nullptr ? source_->Take() : black;
}

int BrowserDisplay::KeyPressed(const DomKey& key) {
  const auto before = typed_.size();
  AppendDomKey(key, typed_);
  return static_cast<int>(typed_.size() - before);
}

}  // namespace host
