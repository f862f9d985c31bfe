// Turns timed screens into an animated GIF. Delays are whole centiseconds taken from each
// frame's start time, so they add up to the run's time without drift. Viewers show a delay under
// 2 cs as 10 cs, so a screen that would last under 2 cs gives way to the one after it; repeats of
// the same screen only lengthen the frame before. The final screen is held for hold_cs.
//
// The frames are kept as the pixels that changed, and written at the end, when the colours of
// all of them are known and the global table can be ordered for them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/record/frame_sink.h"
#include "tools/record/geometry.h"
#include "tools/record/screen_change.h"

namespace record {

inline constexpr int64_t kMinDelayCs = 2;

class GifSink final : public FrameSink {
 public:
  // The temporary file is made at once, so an unwritable folder shows before the run.
  GifSink(const std::string& path, Geometry geometry, int loop, int64_t hold_cs);

  void Add(const Frame& frame, int64_t time_ns) override;
  void Finish() override;

 private:
  // One frame of the GIF, as the change from the one before.
  struct Step {
    int64_t delay_cs = 0;
    std::optional<Palette> palette;  // when the colour table changed
    std::vector<uint32_t> changes;   // offset << 8 | index
  };

  // The frame being shown gets its delay now that the next one's start is known.
  void Commit();
  void Keep(const Frame& frame, int64_t delay_cs);
  // Calls put(frame, delay_cs) for every kept frame in order.
  template <typename Put>
  void Replay(Put put) const;
  std::vector<Colour> PlanTable() const;

  tools::OutputFile out_;
  Geometry geometry_;
  int loop_;
  int64_t hold_cs_;
  std::unique_ptr<Frame> shown_;  // started; its delay is not known yet
  int64_t shown_cs_ = 0;
  std::unique_ptr<Frame> next_;  // to follow it, at next_cs_ at the earliest
  int64_t next_cs_ = 0;

  Frame first_{};
  Frame kept_{};  // the last frame kept
  std::vector<Step> steps_;
};

}  // namespace record
