/*
 * Hands each timed screen to a WebpMaker; Finish writes the finished WebP to the output file and
 * commits it.
 */
#include "tools/record/webp/webp_sink.h"

#include "tools/common/tool_error.h"

namespace record {

WebpSink::WebpSink(const tools::OutputName& path, Geometry geometry, int loop, int64_t hold_ms)
    : out_(path), maker_(std::move(geometry), loop, hold_ms) {}

void WebpSink::Add(const Frame& frame, int64_t time_ns) { maker_.Add(frame, time_ns); }

void WebpSink::Finish() {
  tools::Outcome<std::string> webp = maker_.Finish();
  // A failure throws before Write, so the file is never committed.
  if (!webp.ok()) throw tools::ToolError(webp.failure().message);
  out_.Write(webp.value());
  out_.Commit();
}

}  // namespace record
