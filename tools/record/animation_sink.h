// Writes the recorder's animated GIF or WebP to its file: the screens go to the maker (GifMaker,
// WebpMaker), which makes the whole file in memory, and the file is put in place at the end.
#pragma once

#include <string>
#include <utility>

#include "backends/record/frame_sink.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"

namespace record {

template <typename Maker>
class AnimationSink final : public FrameSink {
 public:
  // The temporary file is made at once, so an unwritable folder shows before the run; the
  // maker takes the rest of the arguments.
  template <typename... MakerArguments>
  explicit AnimationSink(const tools::OutputName& path, MakerArguments&&... maker)
      : out_(path), maker_(std::forward<MakerArguments>(maker)...) {}

  void Add(const Frame& frame, int64_t time_ns) override { maker_.Add(frame, time_ns); }
  void Bells(int) override {}  // no sound
  void Finish() override {
    tools::Outcome<std::string> file = maker_.Finish();
    if (!file.ok()) throw tools::ToolError(file.failure().message);
    out_.Write(file.value());
    out_.Commit();
  }

 private:
  tools::OutputFile out_;
  Maker maker_;
};

}  // namespace record
