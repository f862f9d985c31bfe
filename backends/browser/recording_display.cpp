/*
 * Hands the page a recording's frames. Progress starts the RecordingClock at the first moment it
 * accepts, then shows the screen once for every tick that emulated time has passed. After each
 * pass it keeps the screen. Finish shows that kept screen at the clock's final tick.
 */
#include "backends/browser/recording_display.h"

#include <optional>

#include "backends/browser/page.h"

namespace host {
namespace {
constexpr uint8_t kEnter = 13;
}  // namespace

bool RecordingDisplay::WaitKeys(pc::Console&, pc::KeyBuffer& keys, vga::ScreenSource&) {
  // Every key wait is answered at once with Enter, so the run never stops for a key.
  keys.push_back(kEnter);
  return true;
}

void RecordingDisplay::Show(double time_ns, const vga::Screen& screen) {
  page_recorded_frame(time_ns, screen.indices().data(), screen.palette().data());
}

void RecordingDisplay::Progress(const pc::Moment& moment, vga::ScreenSource& screen) {
  if (moment.kind == pc::Moment::kLoadProgress) return;
  if (!clock_.started()) {
    // The first picture is on the screen as loaded: the recording starts here.
    if (clock_.Starts(moment)) Show(0, screen.Take());
    return;
  }
  const record::RecordingClock::Ticks ticks = clock_.TakeTicks(moment.emulated_ns);
  // The ticks run from first up to end, not including end. Each one gets the screen as it stands
  // at this moment.
  for (int64_t k = ticks.first; k < ticks.end; ++k) {
    Show(static_cast<double>(clock_.TickNs(k)), screen.Take());
  }
  if (moment.kind == pc::Moment::kPassEnds) {
    clock_.PassEnded(moment.emulated_ns);
    final_ = screen.Take();
  }
}

bool RecordingDisplay::Finish() {
  if (!clock_.started()) return false;
  if (const std::optional<int64_t> final_ns = clock_.FinalTickNs()) {
    Show(static_cast<double>(*final_ns), final_);
  }
  return true;
}

}  // namespace host
