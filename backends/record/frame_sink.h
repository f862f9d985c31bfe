// Where recorded frames go: a GIF, a folder of frame files, one PNG.
#pragma once

#include <cstdint>

#include "backends/record/frame.h"

namespace record {

class FrameSink {
 public:
  virtual ~FrameSink() = default;

  // The screen shown from time_ns on, in real nanoseconds since the first frame. Times never
  // decrease; the first frame comes at 0.
  virtual void Add(const Frame& frame, int64_t time_ns) = 0;

  // The program rang count bells after the frame added last: a video sounds them as the final
  // screen appears; a picture or an animation without sound has nothing to do with them.
  virtual void Bells(int count) = 0;

  // Bells of an earlier run of a recording that joins several, rung as its final screen appeared
  // at time_ns: a video sounds them there; nothing else has anything to do with them.
  virtual void BellsAt(int /*count*/, int64_t /*time_ns*/) {}

  // The frame added last is the final screen: write what is left and put the output in place.
  virtual void Finish() = 0;
};

}  // namespace record
