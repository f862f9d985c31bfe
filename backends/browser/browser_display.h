// The graphics screen on the page's canvas, paced like the window by the emulated clock: the run
// goes on between the page's animation frames and waits for the next one whenever it is ahead of
// its time or a frame is due, so a slow frame costs frames, not pace. Keys typed into the page
// wait in the display until the program's next key wait takes them.
#pragma once

#include <string_view>

#include "backends/browser/dom_keys.h"
#include "backends/live/pacer.h"
#include "machine/back_end.h"

namespace host {

class BrowserDisplay final : public pc::Display {
 public:
  explicit BrowserDisplay(double speed) : pacer_(speed) {}

  void ModeSet(uint8_t mode, vga::ScreenSource& screen) override;
  void Progress(const pc::Moment& moment, vga::ScreenSource& screen) override;
  void Bells(int count, bool heard) override;
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) override;

  // A key pressed on the page; returns how many bytes it gave the keyboard buffer.
  int KeyPressed(const DomKey& key);

  // The screen as the page draws it: the one handed with the call in progress, which the page
  // draws from while the run waits for it; black before the first.
  const vga::Screen& Screen();

 private:
  // Lets the page draw its next frame and resumes after it.
  void NextFrame();

  Pacer pacer_;
  vga::ScreenSource* source_ = nullptr;
  bool graphics_shown_ = false;
  bool first_key_taken_ = false;
  pc::KeyBuffer typed_;
};

}  // namespace host
