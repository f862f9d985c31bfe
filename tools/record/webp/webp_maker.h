// A lossless animated WebP made in memory from timed screens with libwebp: the recorder's WebP,
// natively and in the page. Times are whole milliseconds
// (see ScreenSchedule); browsers show a frame of 10 ms or less for 100 ms, so none is shorter
// than 11 ms. The final screen is held for hold_ms.
//
// Each frame after the first is only the rectangle that changed, drawn over the frame before with
// the pixels that did not change left transparent, as in the GIF. libwebp's own animation encoder
// finds the same rectangles, but by comparing whole enlarged pictures, which costs more than the
// encoding itself; the recorder knows what changed from the screens.
#pragma once

#include <webp/encode.h>
#include <webp/mux.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/record/frame.h"
#include "backends/record/screen_schedule.h"
#include "tools/common/outcome.h"
#include "tools/record/geometry.h"

namespace record {

inline constexpr int64_t kMinWebpFrameMs = 11;  // --fps stops at 90 for the same reason

class WebpMaker {
 public:
  WebpMaker(Geometry geometry, int loop, int64_t hold_ms);
  ~WebpMaker();
  WebpMaker(const WebpMaker&) = delete;
  WebpMaker& operator=(const WebpMaker&) = delete;

  // The screen shown from time_ns on (see FrameSink::Add).
  void Add(const Frame& frame, int64_t time_ns);
  // The frame added last is the final screen: the whole file, or why there is none.
  tools::Outcome<std::string> Finish();

 private:
  void Encode(const Frame& frame, int64_t duration_ms);

  Geometry geometry_;
  int loop_;
  int64_t hold_ms_;
  WebPConfig config_;
  WebPMux* mux_ = nullptr;
  bool any_ = false;
  Frame shown_{};  // what a viewer shows after the frames so far
  std::vector<uint32_t> argb_;
  ScreenSchedule schedule_;
  std::optional<tools::Failure> failure_;  // the first thing that failed
};

}  // namespace record
