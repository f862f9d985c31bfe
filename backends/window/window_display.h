// The window display: a live display whose graphics screen is a window, whose keys go into the
// PC's keyboard buffer alongside the terminal's, and whose bells sound through the audio device.
#pragma once

#include <memory>
#include <optional>

#include "backends/live/live_display.h"
#include "backends/window/bell.h"
#include "backends/window/input_watch.h"
#include "backends/window/screen_window.h"
#include "settings/look.h"

namespace host {

class WindowDisplay final : public LiveDisplay {
 public:
  // Nothing when SDL's video cannot be initialised (no desktop to show a window on). The look says
  // how the window draws the screen.
  static std::unique_ptr<WindowDisplay> Open(pc::Console& console, double speed,
                                             look::Look look = look::Look::kSharp);
  ~WindowDisplay() override;

  void Bells(int count, bool heard) override;

  // What the window shows of the screen it was handed last, read back; nothing while no window
  // is open.
  std::optional<ScreenCapture> Capture();
  // The open window; null while there is none.
  SDL_Window* window() const { return screen_ ? screen_->window() : nullptr; }
  // Frames the open window has shown, for the benchmarks; 0 while there is none.
  uint64_t frames_shown() const { return screen_ ? screen_->frames_shown() : 0; }

 protected:
  void ShowGraphics(bool on) override;
  void Present(vga::ScreenSource& screen) override;
  bool WaitForKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) override;

 private:
  WindowDisplay(pc::Console& console, double speed, look::Look look);

  // Handles every event that has arrived, without waiting.
  void PumpEvents();
  void HandleEvent(const SDL_Event& event);
  void Show();
  // The window was closed: the program ends at once, as after its last step.
  [[noreturn]] void EndNow();
  // The same when the window was taken away from outside, without a call to the window's X
  // connection.
  [[noreturn]] void EndWithoutWindow();

  pc::Console& console_;
  look::Look look_;
  InputWatch input_watch_;
  SdlBell bell_;
  std::unique_ptr<ScreenWindow> screen_;
  // The screen handed with the call in progress, for a window uncovered or resized meanwhile.
  vga::ScreenSource* source_ = nullptr;
  pc::KeyBuffer typed_;  // keys typed into the window, held until the next key wait takes them
  bool chord_ = false;   // the last key press was held with Ctrl or Alt
};

}  // namespace host
