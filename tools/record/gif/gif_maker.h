// An animated GIF made in memory from timed screens: the recorder's GIF, natively and in the page.
// Delays are whole centiseconds (see ScreenSchedule). Viewers show a delay under 2 cs as 10 cs,
// so no screen lasts under 2 cs. The final screen is held for hold_cs.
//
// The frames are kept as the pixels that changed, and encoded at the end, when the colours of
// all of them are known and the global table can be ordered for them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backends/record/frame.h"
#include "backends/record/screen_change.h"
#include "backends/record/screen_schedule.h"
#include "tools/common/outcome.h"
#include "tools/record/geometry.h"
#include "tools/record/gif/colour_plan.h"

namespace record {

inline constexpr int64_t kMinDelayCs = 2;

class GifMaker {
 public:
  GifMaker(Geometry geometry, int loop, int64_t hold_cs);

  // The screen shown from time_ns on (see FrameSink::Add).
  void Add(const Frame& frame, int64_t time_ns);
  // The frame added last is the final screen: the whole file, or why there is none.
  tools::Outcome<std::string> Finish();

 private:
  // One frame of the GIF, as the change from the one before.
  struct Step {
    int64_t delay_cs = 0;
    std::optional<vga::Palette> palette;  // when the colour table changed
    std::vector<uint32_t> changes;        // offset << 8 | index
  };

  void Keep(const Frame& frame, int64_t delay_cs);
  // Calls put(frame, delay_cs) for every kept frame in order.
  template <typename Put>
  void Replay(Put put) const;
  ColourPlan PlanTable() const;

  Geometry geometry_;
  int loop_;
  int64_t hold_cs_;
  ScreenSchedule schedule_;

  Frame first_{};
  Frame kept_{};  // the last frame kept
  std::vector<Step> steps_;
};

}  // namespace record
