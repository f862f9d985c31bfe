#include "tools/record/frames/folder_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tools/common/tool_error.h"
#include "tools/record/frames/picture_files.h"

namespace record {
namespace {

// The frames' names, and so those of their temporary files, ".frame-0000.raw.XXXXXX".
constexpr char kNameStart[] = "frame-";
constexpr char kTemporaryStart[] = ".frame-";

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

FolderSink::FolderSink(const tools::OutputName& folder, FrameFormat format, Geometry geometry,
                       int digits, look::Look look)
    : shown_(WithSlash(folder.shown)),
      folder_(WithSlash(folder.write_to)),
      format_(format),
      geometry_(std::move(geometry)),
      digits_(digits) {
  // Inside the destination, so on its disk: each frame then takes its place by a rename.
  std::string apart = folder_ + ".frames.XXXXXX";
  {
    // A signal waits until its handler knows the folder by name.
    const tools::SignalsHeld held;
    if (mkdtemp(apart.data()) == nullptr) {
      throw tools::SystemError(folder.shown, "cannot write in the folder", errno);
    }
    try {
      tracked_ = tools::Tracked::Staging(apart, kTemporaryStart);
    } catch (const tools::ToolError&) {
      rmdir(apart.c_str());
      throw;
    }
  }
  apart_ = apart;
  if (format_ == FrameFormat::kPng && look == look::Look::kCrt) crt_.emplace(geometry_);
}

FolderSink::~FolderSink() {
  waiting_.clear();  // each removes its file
  if (!apart_.empty()) tools::RemoveStaging(apart_.c_str(), kTemporaryStart);
}

void FolderSink::Add(const Frame& frame, int64_t /*time_ns*/) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%0*d.%s", kNameStart, digits_, next_,
                format_ == FrameFormat::kRaw ? "raw" : "png");
  auto file =
      std::make_unique<tools::OutputFile>(tools::OutputName(shown_ + name, folder_ + name), apart_);
  if (format_ == FrameFormat::kRaw) {
    file->Write(RawBytes(frame));
  } else if (crt_) {
    file->Write(tools::Take(PngBytes(crt_->Paint(frame), geometry_)));
  } else {
    file->Write(tools::Take(PngBytes(frame, geometry_)));
  }
  file->Close();
  waiting_.push_back(std::move(file));
  ++next_;
}

void FolderSink::Finish() {
  {
    // All the frames take their places, or the run ends with the earlier ones as they were.
    const tools::SignalsHeld held;
    tools::OutputFile::CommitMany(waiting_);
  }
  waiting_.clear();
  tools::RemoveStaging(apart_.c_str(), kTemporaryStart);
  apart_.clear();
  tracked_.Forget();
}

FinalPngSink::FinalPngSink(tools::OutputName path, Geometry geometry, look::Look look)
    : path_(std::move(path)), geometry_(std::move(geometry)), look_(look) {}

void FinalPngSink::Add(const Frame& frame, int64_t /*time_ns*/) {
  last_ = frame;
  any_ = true;
}

void FinalPngSink::Finish() {
  if (!any_) throw tools::ToolError("the run showed no graphics screen");
  tools::OutputFile file(path_);
  file.Write(tools::Take(FinalPngBytes(last_, geometry_, look_)));
  file.Commit();
}

}  // namespace record
