// Writes the recorder's animated GIF (made by GifMaker) to its file.
#pragma once

#include "tools/common/output_file.h"
#include "tools/record/frame_sink.h"
#include "tools/record/gif/gif_maker.h"

namespace record {

class GifSink final : public FrameSink {
 public:
  // The temporary file is made at once, so an unwritable folder shows before the run.
  GifSink(const tools::OutputName& path, Geometry geometry, int loop, int64_t hold_cs);

  void Add(const Frame& frame, int64_t time_ns) override;
  void Finish() override;

 private:
  tools::OutputFile out_;
  GifMaker maker_;
};

}  // namespace record
