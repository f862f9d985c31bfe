// A run as the recorder takes it, for the recordings the page makes: no pace, each key wait
// answered at once, and the screen handed to the page at every tick of the frame rate, by the
// recorder's own rule (backends/record/recording_clock.h) at the moments and times bandsweep-record
// takes its frames at by default (--every tick, speed 1), so that the recorder's encoders in the
// page make the native files byte for byte.
#pragma once

#include <cstdint>

#include "backends/record/recording_clock.h"
#include "machine/back_end.h"

namespace host {

class RecordingDisplay final : public pc::Display {
 public:
  explicit RecordingDisplay(int fps) : clock_(fps, 1.0) {}

  void Progress(const pc::Moment& moment, vga::ScreenSource& screen) override;
  // A recording shows the graphics screen alone: mode switches and bells leave it as it is.
  void ModeSet(uint8_t, vga::ScreenSource&) override {}
  void Bells(int, bool) override {}
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) override;

  // After the run: the final screen at the first tick at or after the end of the last pass.
  // False when the run never showed the graphics screen.
  bool Finish();

 private:
  // Hands the page the screen.
  static void Show(double time_ns, const vga::Screen& screen);

  record::RecordingClock clock_;
  // The screen after the latest pass: the final one once the run is over, whatever the end of
  // the run does to the adapter.
  vga::Screen final_;
};

}  // namespace host
