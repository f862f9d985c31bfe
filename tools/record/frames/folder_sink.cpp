#include "tools/record/frames/folder_sink.h"

#include <cstdio>

#include "tools/common/tool_error.h"
#include "tools/record/frames/picture_files.h"

namespace record {
namespace {

// Frames put in place at a time: one flush to the disk for each such batch.
constexpr size_t kBatch = 48;

}  // namespace

FolderSink::FolderSink(std::string folder, FrameFormat format, Geometry geometry, int digits)
    : folder_(std::move(folder)), format_(format), geometry_(std::move(geometry)), digits_(digits) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

void FolderSink::Add(const Frame& frame, int64_t /*time_ns*/) {
  char name[64];
  std::snprintf(name, sizeof name, "frame-%0*d.%s", digits_, next_,
                format_ == FrameFormat::kRaw ? "raw" : "png");
  auto file = std::make_unique<tools::OutputFile>(folder_ + name);
  file->Write(format_ == FrameFormat::kRaw ? RawBytes(frame) : PngBytes(frame, geometry_));
  waiting_.push_back(std::move(file));
  if (waiting_.size() == kBatch) Finish();
  ++next_;
}

void FolderSink::Finish() {
  tools::OutputFile::CommitMany(waiting_);
  waiting_.clear();
}

FinalPngSink::FinalPngSink(std::string path, Geometry geometry)
    : path_(std::move(path)), geometry_(std::move(geometry)) {}

void FinalPngSink::Add(const Frame& frame, int64_t /*time_ns*/) {
  last_ = frame;
  any_ = true;
}

void FinalPngSink::Finish() {
  if (!any_) throw tools::ToolError("the run showed no graphics screen");
  tools::WriteFileAtomically(path_, PngBytes(last_, geometry_, PixelShape::kStated));
}

}  // namespace record
