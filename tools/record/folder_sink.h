// Frames as numbered files in a folder: frame-0000.raw (or .png), frame-0001, ... in the order
// they come, every one written, repeats included, so the sequence plays at its frame rate.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/look/look.h"
#include "tools/common/output_file.h"
#include "tools/record/crt_painter.h"
#include "tools/record/frame_sink.h"
#include "tools/record/geometry.h"

namespace record {

enum class FrameFormat { kRaw, kPng };

class FolderSink final : public FrameSink {
 public:
  // digits: at least this many in each number (more only if the count outgrows them). The look
  // draws PNG frames; RAW frames are the screen itself.
  FolderSink(std::string folder, FrameFormat format, Geometry geometry, int digits,
             look::Look look = look::Look::kSharp);

  void Add(const Frame& frame, int64_t time_ns) override;
  void Finish() override;

 private:
  std::string folder_;
  FrameFormat format_;
  Geometry geometry_;
  int digits_;
  int next_ = 0;
  std::optional<CrtPainter> crt_;
  // Written, waiting to be put in place together.
  std::vector<std::unique_ptr<tools::OutputFile>> waiting_;
};

// Keeps the last frame and writes it as one PNG at the end.
class FinalPngSink final : public FrameSink {
 public:
  FinalPngSink(std::string path, Geometry geometry, look::Look look = look::Look::kSharp);

  void Add(const Frame& frame, int64_t time_ns) override;
  void Finish() override;

 private:
  std::string path_;
  Geometry geometry_;
  look::Look look_;
  Frame last_{};
  bool any_ = false;
};

}  // namespace record
