/*
 * Times go in as nanoseconds, and each screen reaches show_ only once the next one's start is
 * known.
 */
#include "backends/record/screen_schedule.h"

#include <algorithm>

namespace record {

ScreenSchedule::ScreenSchedule(int64_t units_per_second, int64_t min_duration, Show show)
    : units_per_second_(units_per_second), min_duration_(min_duration), show_(std::move(show)) {}

void ScreenSchedule::Add(const Frame& frame, int64_t time_ns) {
  // Rounds to the nearest unit: 15 ms at 100 units per second gives (1.5e9 + 0.5e9) / 1e9 = 2.
  const int64_t at = (time_ns * units_per_second_ + 500'000'000) / 1'000'000'000;
  if (!shown_) {
    shown_ = std::make_unique<Frame>(frame);
    shown_at_ = at;
    return;
  }
  if (frame == (next_ ? *next_ : *shown_)) return;
  // A waiting screen is committed once a newer one comes at least min_duration after it.
  if (next_ && at >= next_at_ + min_duration_) Commit();
  if (!next_) {
    next_ = std::make_unique<Frame>(frame);
    next_at_ = std::max(at, shown_at_ + min_duration_);
  } else {
    // Too soon after the screen waiting to be shown: this one takes its place.
    *next_ = frame;
    // Back to the shown screen: nothing waits, and the shown screen lasts longer.
    if (*next_ == *shown_) next_.reset();
  }
}

void ScreenSchedule::Commit() {
  show_(*shown_, shown_at_, next_at_ - shown_at_);
  shown_ = std::move(next_);
  shown_at_ = next_at_;
}

bool ScreenSchedule::Finish(int64_t hold) {
  if (!shown_) return false;
  if (next_) Commit();
  show_(*shown_, shown_at_, hold);
  return true;
}

}  // namespace record
