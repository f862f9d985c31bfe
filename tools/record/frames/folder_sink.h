// Frames as numbered files in a folder: frame-0000.raw (or .png), frame-0001, ... in the order
// they come, every one written, repeats included, so the sequence plays at its frame rate.
//
// The frames are written apart, into a hidden folder of their own inside the destination, and put
// in place only when the run has succeeded: a run that fails (a full disk, a signal) leaves the
// frames of an earlier run as they were.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/record/frame_sink.h"
#include "settings/look.h"
#include "tools/common/cleanup_on_signal.h"
#include "tools/common/output_file.h"
#include "tools/record/crt_painter.h"
#include "tools/record/geometry.h"

namespace record {

enum class FrameFormat { kRaw, kPng };

class FolderSink final : public FrameSink {
 public:
  // folder: the destination, named as the user gave it and as resolved (it exists). digits: at
  // least this many in each number (more only if the count outgrows them). The look draws PNG
  // frames; RAW frames are the screen itself. Throws ToolError.
  FolderSink(const tools::OutputName& folder, FrameFormat format, Geometry geometry, int digits,
             look::Look look = look::Look::kSharp);
  // Removes the frames not put in place, and the folder that held them.
  ~FolderSink() override;
  FolderSink(const FolderSink&) = delete;
  FolderSink& operator=(const FolderSink&) = delete;

  void Add(const Frame& frame, int64_t time_ns) override;
  void Bells(int) override {}  // no sound
  void Finish() override;

 private:
  std::string shown_;   // the folder as named, with a slash at the end
  std::string folder_;  // the folder as resolved, with a slash at the end
  std::string apart_;   // the hidden folder the frames wait in
  tools::Tracked tracked_;
  FrameFormat format_;
  Geometry geometry_;
  int digits_;
  int next_ = 0;
  std::optional<CrtPainter> crt_;
  std::vector<std::unique_ptr<tools::OutputFile>> waiting_;
};

// Keeps the last frame and writes it as one PNG at the end.
class FinalPngSink final : public FrameSink {
 public:
  FinalPngSink(tools::OutputName path, Geometry geometry, look::Look look = look::Look::kSharp);

  void Add(const Frame& frame, int64_t time_ns) override;
  void Bells(int) override {}  // no sound
  void Finish() override;

 private:
  tools::OutputName path_;
  Geometry geometry_;
  look::Look look_;
  Frame last_{};
  bool any_ = false;
};

}  // namespace record
