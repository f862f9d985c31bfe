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

  // The frame added last is the final screen: write what is left and put the output in place.
  virtual void Finish() = 0;
};

}  // namespace record
