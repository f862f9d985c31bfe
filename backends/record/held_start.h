// The first picture rests on the screen for a while before the sweep starts: every frame after the
// first reaches the sink that much later.
#pragma once

#include <cstdint>

#include "backends/record/frame_sink.h"

namespace record {

class HeldStart final : public FrameSink {
 public:
  HeldStart(FrameSink& sink, int64_t hold_ns) : sink_(sink), hold_ns_(hold_ns) {}

  void Add(const Frame& frame, int64_t time_ns) override {
    sink_.Add(frame, started_ ? time_ns + hold_ns_ : time_ns);
    started_ = true;
  }
  void Bells(int count) override { sink_.Bells(count); }
  void BellsAt(int count, int64_t time_ns) override {
    sink_.BellsAt(count, time_ns > 0 ? time_ns + hold_ns_ : time_ns);
  }
  void Finish() override { sink_.Finish(); }

 private:
  FrameSink& sink_;
  int64_t hold_ns_;
  bool started_ = false;
};

}  // namespace record
