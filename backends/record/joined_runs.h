// Several runs of the program as one recording: each run's frames follow the last frame of the
// run before, held as long as the final screen of a single run is. A run starts on the screen the
// one before ended on (the next picture of a set, in the set's one palette), so that frame is not
// sent twice; a run whose first screen differs starts with it, after the hold. Each run's bells
// ring as its own final screen appears.
#pragma once

#include <cstdint>

#include "backends/record/frame_sink.h"

namespace record {

class JoinedRuns final : public FrameSink {
 public:
  JoinedRuns(FrameSink& sink, int64_t hold_ns) : sink_(sink), hold_ns_(hold_ns) {}

  // The frames from now on are the next run's.
  void NextRun() {
    if (bells_ > 0) sink_.BellsAt(bells_, last_ns_);
    bells_ = 0;
    if (!any_) return;
    offset_ns_ = last_ns_ + hold_ns_;
    run_starts_ = true;
  }

  void Add(const Frame& frame, int64_t time_ns) override {
    const bool repeated = run_starts_ && frame == last_;
    run_starts_ = false;
    if (repeated) return;
    last_ns_ = offset_ns_ + time_ns;
    sink_.Add(frame, last_ns_);
    last_ = frame;
    any_ = true;
  }
  void Bells(int count) override { bells_ += count; }
  // A run's end; the recording's is FinishAll, after the last run, whose bells ring as a single
  // run's do.
  void Finish() override {}
  void FinishAll() {
    if (bells_ > 0) sink_.Bells(bells_);
    sink_.Finish();
  }

 private:
  FrameSink& sink_;
  int64_t hold_ns_;
  int64_t offset_ns_ = 0;
  int64_t last_ns_ = 0;
  bool run_starts_ = false;
  bool any_ = false;
  int bells_ = 0;  // the bells of the run under way
  Frame last_{};
};

}  // namespace record
