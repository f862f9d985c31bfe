#include "backends/browser/recording_display.h"

#include <cmath>

#include "backends/browser/page.h"

namespace host {
namespace {
constexpr uint8_t kEnter = 13;
}  // namespace

bool RecordingDisplay::WaitKeys(pc::Console&, pc::KeyBuffer& keys, vga::ScreenSource&) {
  keys.push_back(kEnter);
  return true;
}

// Tick k falls at k / fps seconds of the run, as the recorder counts them.
bool RecordingDisplay::TickDue(int64_t tick, uint64_t emulated_ns) const {
  return static_cast<double>(emulated_ns - start_ns_) * fps_ >= static_cast<double>(tick) * 1e9;
}

double RecordingDisplay::TickNs(int64_t tick) const {
  return static_cast<double>(std::llround(static_cast<double>(tick) * 1e9 / fps_));
}

void RecordingDisplay::Show(double time_ns, const vga::Screen& screen) {
  page_recorded_frame(time_ns, screen.indices().data(),
                      reinterpret_cast<const uint8_t*>(screen.colours().data()));
}

void RecordingDisplay::Progress(const pc::Moment& moment, vga::ScreenSource& screen) {
  if (moment.kind == pc::Moment::kLoadProgress) return;
  if (!started_) {
    if (moment.kind != pc::Moment::kPassBegins) return;
    // The first picture is on the screen as loaded: the recording starts here.
    started_ = true;
    start_ns_ = moment.emulated_ns;
    Show(0, screen.Take());
    return;
  }
  // The screen between two moments is the one at the later: every tick that came by shows it.
  for (; TickDue(next_tick_, moment.emulated_ns); ++next_tick_) {
    Show(TickNs(next_tick_), screen.Take());
  }
  if (moment.kind == pc::Moment::kPassEnds) {
    end_ns_ = moment.emulated_ns;
    final_ = screen.Take();
  }
}

bool RecordingDisplay::Finish() {
  if (!started_) return false;
  // Unless the last tick fell on the end itself, one more shows the final screen.
  const bool last_tick_at_end = !TickDue(next_tick_ - 1, end_ns_ - 1);
  if (!last_tick_at_end) Show(TickNs(next_tick_), final_);
  return true;
}

}  // namespace host
