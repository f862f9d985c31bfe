#include "tools/record/folder_sink.h"

#include <cstdio>

#include "tools/record/output_file.h"
#include "tools/record/picture_files.h"

namespace record {

FolderSink::FolderSink(std::string folder, FrameFormat format, Geometry geometry, int digits)
    : folder_(std::move(folder)), format_(format), geometry_(std::move(geometry)), digits_(digits) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

void FolderSink::Add(const Frame& frame, int64_t /*time_ns*/) {
  char name[64];
  std::snprintf(name, sizeof name, "frame-%0*d.%s", digits_, next_,
                format_ == FrameFormat::kRaw ? "raw" : "png");
  const std::string path = folder_ + name;
  if (format_ == FrameFormat::kRaw) {
    WriteRaw(frame, path);
  } else {
    WritePng(frame, geometry_, path);
  }
  ++next_;
}

FinalPngSink::FinalPngSink(std::string path, Geometry geometry)
    : path_(std::move(path)), geometry_(std::move(geometry)) {}

void FinalPngSink::Add(const Frame& frame, int64_t /*time_ns*/) {
  last_ = frame;
  any_ = true;
}

void FinalPngSink::Finish() {
  if (!any_) throw OutputError("the run showed no graphics screen");
  WritePng(last_, geometry_, path_, PixelShape::kStated);
}

}  // namespace record
