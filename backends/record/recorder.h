// The display the recorder runs the program on: nothing is shown; instead the screen is taken as
// frames on the emulated clock, the same clock a live display paces by.
#pragma once

#include <cstdint>

#include "backends/record/frame.h"
#include "backends/record/frame_sink.h"
#include "backends/record/recording_clock.h"
#include "backends/record/run_progress.h"
#include "machine/back_end.h"

namespace record {

enum class Every {
  kTick,    // every 1/fps second of the run's time
  kSquare,  // after each square of a pass
  kPass,    // after each pass
};

struct Timing {
  Every every = Every::kTick;
  int fps = 50;
  double speed = 1.0;  // as the live display's speed setting: 2 plays twice as fast
};

// How long the passes of a run take on the emulated clock, from its band width.
struct RunLength {
  int passes;
  uint64_t emulated_ns;
};
RunLength LengthOfRun(int16_t range);

// The pace (as Timing::speed) at which the passes of a run of length last seconds: --duration.
double SpeedForSeconds(const RunLength& length, double seconds);

class Recorder final : public pc::Display {
 public:
  // length: what the run will take, for the progress bar; progress may be null.
  Recorder(Timing timing, RunLength length, FrameSink& sink, RunProgress* progress);

  void Progress(const pc::Moment& moment, vga::ScreenSource& screen) override;
  // A recording shows the graphics screen alone: mode switches and key waits leave it as it is,
  // and the keys come from the console. The bells go to the sink, heard or not.
  void ModeSet(uint8_t, vga::ScreenSource&) override {}
  void Bells(int count, bool) override { sink_.Bells(count); }
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource&) override {
    return console.WaitKeys(keys, -1);
  }

  // This run is one of runs recorded one after another (run counts from 0): the progress bar
  // shows all of them, and is cleared after the last.
  void SharesProgress(int run, int runs) {
    run_ = run;
    runs_ = runs;
  }

  // After the run: the final screen goes out and the sink finishes. False, with nothing sent,
  // when the run never showed the graphics screen.
  [[nodiscard]] bool Finish();

 private:
  void TakeFrame(const vga::Screen& screen, int64_t time_ns);

  Timing timing_;
  RecordingClock clock_;
  FrameSink& sink_;
  RunProgress* progress_;
  uint64_t length_ns_;  // expected emulated time of all passes, for the progress bar
  Frame frame_{};
  Frame final_{};  // the screen after the latest pass
  int run_ = 0;
  int runs_ = 1;
};

}  // namespace record
