// The graphics screen inside the terminal, for a machine with no window system (over SSH, say):
// from mode 13h to mode 03h the terminal's alternate screen shows the picture, either as
// half-block characters in 24-bit colour or, where the terminal draws them, as sixel images. The
// terminal's own screen, cursor and colours come back on every way out.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "backends/live/live_display.h"
#include "backends/terminal/blocks.h"
#include "backends/terminal/sixel.h"

namespace host {

class UnixConsole;

class TerminalDisplay final : public LiveDisplay {
 public:
  enum class Drawing { kBlocks, kSixel };

  struct Options {
    Drawing drawing = Drawing::kBlocks;
    double speed = 1.0;
    int cell_width_px = 0, cell_height_px = 0;  // 0 when unknown
    std::string early_keys;                     // typed while the terminal was asked, as PC codes
  };

  // tty_fd: the controlling terminal, open for writing; stays the caller's.
  TerminalDisplay(int tty_fd, Options options);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // The bells went to the terminal with standard output, and it rings them itself.
  void Bells(int) override {}

 protected:
  void ShowGraphics(bool on) override;
  void Present() override;
  bool WaitForKeys(pc::Console& console, pc::KeyBuffer& keys) override;

 private:
  void Measure();
  void TakeChanges();
  void Draw(bool now);
  void Send(const std::string& bytes);

  int tty_fd_;
  Options options_;
  BlockPainter blocks_;
  std::unique_ptr<SixelPainter> sixel_;
  std::string frame_;
  std::chrono::steady_clock::time_point last_sent_{};
  std::chrono::steady_clock::duration next_gap_{};  // the least time before the next frame
  bool frame_held_ = false;  // a frame was held back to spare the terminal; sent before a wait
  bool terminal_gone_ = false;
};

// Whether the run looks like an interactive one in a terminal that can show it: a controlling
// terminal, standard output on a terminal, and a terminal type that is not "dumb".
bool TerminalWanted(const UnixConsole& console);

// The terminal display on the console's terminal, or nullptr when there is no terminal.
// BANDSWEEP_TERMINAL=sixel or =blocks chooses the drawing; otherwise the terminal is asked.
std::unique_ptr<pc::Display> OpenTerminalDisplay(UnixConsole& console);

}  // namespace host
