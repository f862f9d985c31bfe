// When each recorded screen shows in an animation whose time runs in whole units (GIF's
// centiseconds, WebP's milliseconds, a video's frames). Times are rounded to the unit from the
// start of the run, not added up screen by screen, so they keep to the run's time without drift.
// A repeat of the screen shown only lengthens it. No screen lasts under min_duration: one that
// would gives way to the screen after it (which then starts up to min_duration early, never
// later).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "backends/record/frame.h"

namespace record {

// Why a recording that never saw the graphics screen has nothing to show.
inline constexpr const char* kNoScreen = "the run showed no graphics screen";

class ScreenSchedule {
 public:
  // Called for each screen in order once its duration is known: start and duration in units.
  using Show = std::function<void(const Frame& frame, int64_t start, int64_t duration)>;

  ScreenSchedule(int64_t units_per_second, int64_t min_duration, Show show);

  // The screen shown from time_ns on (nanoseconds since the first screen; never decreasing).
  void Add(const Frame& frame, int64_t time_ns);

  // The screen added last is the final one: it is shown for hold units. False when no screen
  // came at all.
  [[nodiscard]] bool Finish(int64_t hold);

 private:
  void Commit();

  int64_t units_per_second_;
  int64_t min_duration_;
  Show show_;
  std::unique_ptr<Frame> shown_;  // started; its duration is not known yet
  int64_t shown_at_ = 0;
  std::unique_ptr<Frame> next_;  // to follow it, at next_at_ at the earliest
  int64_t next_at_ = 0;
};

}  // namespace record
