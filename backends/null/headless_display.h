// The display with nothing behind it: the run goes through every phase, showing nothing and never
// waiting for a screen.
#pragma once

#include "machine/back_end.h"

namespace host {

class HeadlessDisplay final : public pc::Display {
 public:
  void ModeSet(uint8_t, vga::ScreenSource&) override {}
  void Progress(const pc::Moment&, vga::ScreenSource&) override {}
  void Bells(int, bool) override {}
  // Keys come from the console alone.
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource&) override {
    return console.WaitKeys(keys, -1);
  }
};

}  // namespace host
