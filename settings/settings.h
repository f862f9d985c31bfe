// The settings a run takes from the environment, read once: BANDSWEEP_DISPLAY, BANDSWEEP_SPEED,
// BANDSWEEP_TERMINAL and BANDSWEEP_LOOK. A value that is not understood is reported in one line,
// with what is taken instead: the default.
#pragma once

#include "settings/look.h"

namespace settings {

struct Settings {
  enum class Display { kAuto, kWindow, kTerminal, kNone };
  enum class TerminalDrawing { kAuto, kBlocks, kSixel };

  Display display = Display::kAuto;
  double speed = 1.0;  // 0: unpaced
  TerminalDrawing terminal_drawing = TerminalDrawing::kAuto;
  look::Look look = look::Look::kSharp;  // how the window draws the screen
};

// Read at the first call, which reports what it does not understand.
const Settings& RunSettings();

}  // namespace settings
