/*
 * FolderSink writes each frame to its own OutputFile, holds it in waiting_, and puts the files in
 * place in batches of kBatch and at Finish. FinalPngSink keeps only the latest frame and writes it
 * as one PNG when Finish is called.
 */
#include "tools/record/folder_sink.h"

#include <cstdio>

#include "tools/common/tool_error.h"
#include "tools/record/picture_files.h"

namespace record {
namespace {

// Frames put in place at a time: one flush to the disk for each such batch.
constexpr size_t kBatch = 48;

}  // namespace

FolderSink::FolderSink(std::string folder, FrameFormat format, Geometry geometry, int digits,
                       look::Look look)
    : folder_(std::move(folder)), format_(format), geometry_(std::move(geometry)), digits_(digits) {
  // The slash lets folder_ + name form a path; an empty folder stays empty, so names are taken as
  // they are.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  // A CrtPainter exists only for PNG frames with the CRT look; RAW frames ignore the look.
  if (format_ == FrameFormat::kPng && look == look::Look::kCrt) crt_.emplace(geometry_);
}

void FolderSink::Add(const Frame& frame, int64_t /*time_ns*/) {
  char name[64];
  // %0*d pads next_ to digits_ places: with 4 digits, frame 7 is frame-0007.png, and frame 12345
  // keeps all five digits.
  std::snprintf(name, sizeof name, "frame-%0*d.%s", digits_, next_,
                format_ == FrameFormat::kRaw ? "raw" : "png");
  auto file = std::make_unique<tools::OutputFile>(folder_ + name);
  if (format_ == FrameFormat::kRaw) {
    file->Write(RawBytes(frame));
  } else if (crt_) {
    file->Write(PngBytes(crt_->Paint(frame), geometry_));
  } else {
    file->Write(PngBytes(frame, geometry_));
  }
  waiting_.push_back(std::move(file));
  // A full batch is put in place from here, before next_ moves on.
  if (waiting_.size() == kBatch) Finish();
  ++next_;
}

void FolderSink::Finish() {
  tools::OutputFile::CommitMany(waiting_);
  waiting_.clear();
}

FinalPngSink::FinalPngSink(std::string path, Geometry geometry, look::Look look)
    : path_(std::move(path)), geometry_(std::move(geometry)), look_(look) {}

void FinalPngSink::Add(const Frame& frame, int64_t /*time_ns*/) {
  last_ = frame;
  any_ = true;
}

void FinalPngSink::Finish() {
  // Nothing was added, so there is no screen to write.
  if (!any_) throw tools::ToolError("the run showed no graphics screen");
  // A fresh CrtPainter draws the single frame in full.
  tools::WriteFileAtomically(
      path_, look_ == look::Look::kCrt
                 ? PngBytes(CrtPainter(geometry_).Paint(last_), geometry_, PixelShape::kStated)
                 : PngBytes(last_, geometry_, PixelShape::kStated));
}

}  // namespace record
