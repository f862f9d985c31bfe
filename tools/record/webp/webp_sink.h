// Turns timed screens into a lossless animated WebP with libwebp. Times are whole milliseconds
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

#include <string>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/record/frame_sink.h"
#include "tools/record/geometry.h"
#include "tools/record/screen_schedule.h"

namespace record {

inline constexpr int64_t kMinWebpFrameMs = 11;  // --fps stops at 90 for the same reason

class WebpSink final : public FrameSink {
 public:
  // The temporary file is made at once, so an unwritable folder shows before the run.
  WebpSink(const tools::OutputName& path, Geometry geometry, int loop, int64_t hold_ms);
  ~WebpSink() override;
  WebpSink(const WebpSink&) = delete;
  WebpSink& operator=(const WebpSink&) = delete;

  void Add(const Frame& frame, int64_t time_ns) override;
  void Finish() override;

 private:
  void Encode(const Frame& frame, int64_t duration_ms);

  tools::OutputFile out_;
  Geometry geometry_;
  int loop_;
  int64_t hold_ms_;
  WebPConfig config_;
  WebPMux* mux_ = nullptr;
  bool any_ = false;
  Frame shown_{};  // what a viewer shows after the frames so far
  std::vector<uint32_t> argb_;
  ScreenSchedule schedule_;
};

}  // namespace record
