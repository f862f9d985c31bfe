#include "tools/record/recorder.h"

#include <cmath>

#include "machine/emulated_cost.h"
#include "tools/record/progress_bar.h"
#include "transition/driver.h"

namespace record {

RunLength LengthOfRun(int16_t range) {
  const int passes = PassCount(range);
  return {passes, static_cast<uint64_t>(passes) * pc::PassCostNs()};
}

Recorder::Recorder(Timing timing, RunLength length, FrameSink& sink, ProgressBar* progress)
    : timing_(timing), sink_(sink), progress_(progress), length_ns_(length.emulated_ns) {}

int64_t Recorder::RealNs(uint64_t emulated_ns) const {
  return std::llround(static_cast<double>(emulated_ns - start_ns_) / timing_.speed);
}

bool Recorder::TickDue(int64_t k, uint64_t emulated_ns) const {
  // Tick k falls at k / fps seconds of real time, k * speed / fps of emulated time.
  return static_cast<double>(emulated_ns - start_ns_) * timing_.fps >=
         static_cast<double>(k) * timing_.speed * 1e9;
}

int64_t Recorder::TickNs(int64_t k) const {
  return std::llround(static_cast<double>(k) * 1e9 / timing_.fps);
}

void Recorder::TakeFrame(const vga::Screen& screen, int64_t time_ns) {
  CaptureScreen(screen, frame_);
  sink_.Add(frame_, time_ns);
}

void Recorder::Progress(const pc::Moment& moment, vga::ScreenSource& screen) {
  if (moment.kind == pc::Moment::kLoadProgress) return;
  if (!started_) {
    if (moment.kind != pc::Moment::kPassBegins) return;
    // The first picture is on the screen as loaded: the animation starts here.
    started_ = true;
    start_ns_ = moment.emulated_ns;
    TakeFrame(screen.Take(), 0);
    return;
  }
  const uint64_t now = moment.emulated_ns;
  switch (timing_.every) {
    case Every::kTick:
      if (TickDue(next_tick_, now)) {
        CaptureScreen(screen.Take(), frame_);
        for (; TickDue(next_tick_, now); ++next_tick_) sink_.Add(frame_, TickNs(next_tick_));
      }
      break;
    case Every::kSquare:
      if (moment.kind == pc::Moment::kSquareDone) TakeFrame(screen.Take(), RealNs(now));
      break;
    case Every::kPass:
      if (moment.kind == pc::Moment::kPassEnds) TakeFrame(screen.Take(), RealNs(now));
      break;
  }
  if (moment.kind == pc::Moment::kPassEnds) {
    end_ns_ = now;
    CaptureScreen(screen.Take(), final_);
  }
  if (progress_ != nullptr && length_ns_ > 0) {
    progress_->Show(static_cast<double>(now - start_ns_) / static_cast<double>(length_ns_));
  }
}

bool Recorder::Finish() {
  if (!started_) return false;
  // Timed frames go on to the first tick at or after the end, which shows the final screen,
  // unless the last tick taken fell on the end itself.
  const bool last_tick_at_end = !TickDue(next_tick_ - 1, end_ns_ - 1);
  if (timing_.every == Every::kTick && !last_tick_at_end) sink_.Add(final_, TickNs(next_tick_));
  sink_.Finish();
  if (progress_ != nullptr) progress_->Done();
  return true;
}

}  // namespace record
