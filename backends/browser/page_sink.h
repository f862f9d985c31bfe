// Where the recorder's frames go in the page: each handed to JavaScript as it comes, with the time
// it shows from, for the recorder's encoders in the cores' worker (recordings.js) to write the
// native files byte for byte.
#pragma once

#include "backends/browser/page.h"
#include "backends/record/frame_sink.h"

namespace host {

class PageSink final : public record::FrameSink {
 public:
  void Add(const record::Frame& frame, int64_t time_ns) override {
    page_recorded_frame(static_cast<double>(time_ns), frame.pixels.data(), frame.palette.data());
  }
  // The page's MP4 rings its bells as the final screen appears, from the recorder's own packets.
  void Bells(int) override {}
  void BellsAt(int count, int64_t time_ns) override {
    page_recorded_bells(count, static_cast<double>(time_ns));
  }
  void Finish() override {}
};

}  // namespace host
