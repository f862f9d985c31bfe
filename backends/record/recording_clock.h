// Which screens a recording takes, and at which of its moments: the recorder's rule, for
// bandsweep-record and the page's recordings alike, which both run the Recorder.
//
// The recording starts when the first pass begins: the first picture as loaded, at time 0. Tick
// k falls at k / fps seconds of the recording, k x speed / fps seconds of the emulated clock; the
// screen between two moments of the run is the one at the later, so every tick that came by a
// moment shows that moment's screen. After the run one more tick shows the final screen (the
// screen after the last pass), unless the last tick taken fell on the end itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "machine/back_end.h"

namespace record {

class RecordingClock {
 public:
  RecordingClock(int fps, double speed) : fps_(fps), speed_(speed) {}

  bool started() const { return started_; }

  // True at the moment the recording starts, which takes the first picture at time 0.
  bool Starts(const pc::Moment& moment) {
    if (started_ || moment.kind != pc::Moment::kPassBegins) return false;
    started_ = true;
    start_ns_ = moment.emulated_ns;
    return true;
  }

  // The ticks that have come by emulated_ns and were not taken yet: [first, end).
  struct Ticks {
    int64_t first;
    int64_t end;
    bool any() const { return end > first; }
  };
  Ticks TakeTicks(uint64_t emulated_ns) {
    const int64_t first = next_tick_;
    while (Due(next_tick_, emulated_ns)) ++next_tick_;
    return {first, next_tick_};
  }

  // The last pass so far ended at emulated_ns.
  void PassEnded(uint64_t emulated_ns) { end_ns_ = emulated_ns; }

  // After the run: the time of the tick that shows the final screen, or none when the last tick
  // taken fell on the end itself.
  std::optional<int64_t> FinalTickNs() const {
    if (!Due(next_tick_ - 1, end_ns_ - 1)) return std::nullopt;
    return TickNs(next_tick_);
  }

  // Tick k's time in the recording, in whole nanoseconds.
  int64_t TickNs(int64_t k) const { return std::llround(static_cast<double>(k) * 1e9 / fps_); }

  // A moment's time in the recording: its emulated time since the start, scaled by the speed.
  int64_t RealNs(uint64_t emulated_ns) const {
    return std::llround(static_cast<double>(EmulatedSinceStart(emulated_ns)) / speed_);
  }

  uint64_t EmulatedSinceStart(uint64_t emulated_ns) const { return emulated_ns - start_ns_; }

 private:
  bool Due(int64_t k, uint64_t emulated_ns) const {
    return static_cast<double>(emulated_ns - start_ns_) * fps_ >=
           static_cast<double>(k) * speed_ * 1e9;
  }

  int fps_;
  double speed_;
  bool started_ = false;
  uint64_t start_ns_ = 0;  // emulated time of the first pass
  uint64_t end_ns_ = 0;    // emulated time of the last pass's end
  int64_t next_tick_ = 1;
};

}  // namespace record
