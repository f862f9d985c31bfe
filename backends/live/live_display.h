// A display that shows the run as it happens: it paces the run like the emulated PC and presents
// the graphics screen at most once per refresh, plus whenever the program is about to wait.
// Window and terminal displays are live displays that only know how to show a frame.
#pragma once

#include <cstdint>

#include "backends/live/pacer.h"
#include "machine/back_end.h"

namespace host {

class LiveDisplay : public pc::Display {
 public:
  explicit LiveDisplay(double speed) : pacer_(speed) {}

  void ModeSet(uint8_t mode, vga::ScreenSource& screen) override;
  void Progress(const pc::Moment& moment, vga::ScreenSource& screen) override;
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) override;

 protected:
  // Mode 13h is now in force (show the graphics screen) or has just ended (put it away).
  virtual void ShowGraphics(bool on) = 0;

  // Shows the screen as it stands, taken from screen when it is drawn. Called only while graphics
  // are shown.
  virtual void Present(vga::ScreenSource& screen) = 0;

  // Blocks until keys arrive from the console or the display's own input; the default waits on
  // the console alone. Returns false when no key will ever come. screen: for a display that
  // draws again while it waits.
  virtual bool WaitForKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) {
    (void)screen;
    return console.WaitKeys(keys, -1);
  }

  bool graphics_shown() const { return graphics_shown_; }
  Pacer& pacer() { return pacer_; }

 private:
  Pacer pacer_;
  bool graphics_shown_ = false;
};

}  // namespace host
