/*
 * Hands each timed frame to a GifMaker, then writes the finished GIF through the output file, or
 * throws the maker's failure message.
 */
#include "tools/record/gif/gif_sink.h"

#include "tools/common/tool_error.h"

namespace record {

GifSink::GifSink(const tools::OutputName& path, Geometry geometry, int loop, int64_t hold_cs)
    : out_(path), maker_(std::move(geometry), loop, hold_cs) {}

void GifSink::Add(const Frame& frame, int64_t time_ns) { maker_.Add(frame, time_ns); }

void GifSink::Finish() {
  tools::Outcome<std::string> gif = maker_.Finish();
  if (!gif.ok()) throw tools::ToolError(gif.failure().message);
  // Commit comes after Write, so only a complete GIF is committed.
  out_.Write(gif.value());
  out_.Commit();
}

}  // namespace record
