#include "tools/record/webp_sink.h"

#include "tools/common/tool_error.h"
#include "tools/record/enlarge.h"

namespace record {
namespace {

// Lossless effort, 0 to 9: the frames are small rectangles of few colours, where more effort buys
// little.
constexpr int kLosslessLevel = 1;

}  // namespace

WebpSink::WebpSink(const std::string& path, Geometry geometry, int loop, int64_t hold_ms)
    : out_(path),
      geometry_(std::move(geometry)),
      hold_ms_(hold_ms),
      schedule_(1000, kMinWebpFrameMs,
                [this](const Frame& frame, int64_t start_ms, int64_t duration_ms) {
                  Encode(frame, start_ms);
                  end_ms_ = start_ms + duration_ms;
                }) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config_) ||
      !WebPConfigLosslessPreset(&config_, kLosslessLevel)) {
    throw tools::ToolError("WebP: the library does not match its headers");
  }
  options.anim_params.loop_count = loop;
  // Every frame only the rectangle that changed: a whole key frame now and then would only let a
  // player start in the middle, which nobody does with a picture.
  options.kmax = 0;
  options.allow_mixed = 0;
  encoder_ = WebPAnimEncoderNew(geometry_.width(), geometry_.height(), &options);
  if (encoder_ == nullptr) throw tools::ToolError("WebP: out of memory");
}

WebpSink::~WebpSink() { WebPAnimEncoderDelete(encoder_); }

void WebpSink::Fail() const {
  throw tools::ToolError(std::string("WebP: ") + WebPAnimEncoderGetError(encoder_));
}

void WebpSink::Add(const Frame& frame, int64_t time_ns) { schedule_.Add(frame, time_ns); }

void WebpSink::Encode(const Frame& frame, int64_t start_ms) {
  Enlarge(frame, geometry_, ArgbOf(frame.palette), argb_);
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) Fail();
  picture.use_argb = 1;
  picture.width = geometry_.width();
  picture.height = geometry_.height();
  picture.argb = argb_.data();  // borrowed: the picture owns no memory
  picture.argb_stride = geometry_.width();
  const bool added = WebPAnimEncoderAdd(encoder_, &picture, static_cast<int>(start_ms), &config_);
  WebPPictureFree(&picture);
  if (!added) Fail();
}

void WebpSink::Finish() {
  schedule_.Finish(hold_ms_);
  // The end of the last frame's time.
  if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end_ms_), nullptr)) Fail();
  struct Assembled {
    Assembled() { WebPDataInit(&data); }
    ~Assembled() { WebPDataClear(&data); }
    WebPData data;
  } assembled;
  if (!WebPAnimEncoderAssemble(encoder_, &assembled.data)) Fail();
  out_.Write(std::span(assembled.data.bytes, assembled.data.size));
  out_.Commit();
}

}  // namespace record
