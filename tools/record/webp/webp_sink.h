// Writes the recorder's animated WebP (made by WebpMaker) to its file.
#pragma once

#include "tools/common/output_file.h"
#include "tools/record/frame_sink.h"
#include "tools/record/webp/webp_maker.h"

namespace record {

class WebpSink final : public FrameSink {
 public:
  // The temporary file is made at once, so an unwritable folder shows before the run.
  WebpSink(const tools::OutputName& path, Geometry geometry, int loop, int64_t hold_ms);

  void Add(const Frame& frame, int64_t time_ns) override;
  void Finish() override;

 private:
  tools::OutputFile out_;
  WebpMaker maker_;
};

}  // namespace record
