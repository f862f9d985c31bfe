/*
 * Turns the program's progress moments into frames for the sink. The moment that starts the clock
 * sends the loaded picture at time 0; after that, frames are taken each tick, square or pass, as
 * the timing chooses. Each pass's screen is kept so that Finish can end a tick recording on it.
 */
#include "backends/record/recorder.h"

#include <algorithm>
#include <optional>

#include "machine/emulated_cost.h"
#include "transition/driver.h"

namespace record {

RunLength LengthOfRun(int16_t range) {
  const int passes = PassCount(range);
  return {passes, static_cast<uint64_t>(passes) * pc::PassCostNs()};
}

double SpeedForSeconds(const RunLength& length, double seconds) {
  // Emulated over wanted real nanoseconds: a run of 20e9 emulated ns in 10 seconds gives speed 2.
  return static_cast<double>(length.emulated_ns) / (seconds * 1e9);
}

Recorder::Recorder(Timing timing, RunLength length, FrameSink& sink, RunProgress* progress)
    : timing_(timing),
      clock_(timing.fps, timing.speed),
      sink_(sink),
      progress_(progress),
      length_ns_(length.emulated_ns) {}

void Recorder::TakeFrame(const vga::Screen& screen, int64_t time_ns) {
  CaptureScreen(screen, frame_);
  sink_.Add(frame_, time_ns);
}

void Recorder::Progress(const pc::Moment& moment, vga::ScreenSource& screen) {
  // Loading moments neither start the clock nor take frames.
  if (moment.kind == pc::Moment::kLoadProgress) return;
  if (!clock_.started()) {
    // The first picture is on the screen as loaded: the animation starts here.
    if (clock_.Starts(moment)) TakeFrame(screen.Take(), 0);
    return;
  }
  const uint64_t now = moment.emulated_ns;
  switch (timing_.every) {
    case Every::kTick:
      if (const RecordingClock::Ticks ticks = clock_.TakeTicks(now); ticks.any()) {
        CaptureScreen(screen.Take(), frame_);
        // One capture serves every tick that elapsed since the last, each added at its own tick's
        // time.
        for (int64_t k = ticks.first; k < ticks.end; ++k) sink_.Add(frame_, clock_.TickNs(k));
      }
      break;
    case Every::kSquare:
      if (moment.kind == pc::Moment::kSquareDone) TakeFrame(screen.Take(), clock_.RealNs(now));
      break;
    case Every::kPass:
      if (moment.kind == pc::Moment::kPassEnds) TakeFrame(screen.Take(), clock_.RealNs(now));
      break;
  }
  // Checked after the frame above, so the clock learns of the pass end once the pass's frame has
  // been taken.
  if (moment.kind == pc::Moment::kPassEnds) {
    clock_.PassEnded(now);
    CaptureScreen(screen.Take(), final_);
  }
  if (progress_ != nullptr && length_ns_ > 0) {
    const double fraction =
        static_cast<double>(clock_.EmulatedSinceStart(now)) / static_cast<double>(length_ns_);
    // Run 1 of 3, halfway through: (1 + 0.5) / 3 = 0.5 of the bar.
    progress_->Show((run_ + std::min(fraction, 1.0)) / runs_);
  }
}

bool Recorder::Finish() {
  if (!clock_.started()) return false;
  // Only tick timing adds the final screen here; square and pass timing took a frame at the pass
  // end already.
  if (timing_.every == Every::kTick) {
    if (const std::optional<int64_t> final_ns = clock_.FinalTickNs()) sink_.Add(final_, *final_ns);
  }
  sink_.Finish();
  if (progress_ != nullptr && run_ + 1 == runs_) progress_->Done();
  return true;
}

}  // namespace record
