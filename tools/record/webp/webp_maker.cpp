#include "tools/record/webp/webp_maker.h"

#include <algorithm>

#include "backends/record/screen_change.h"
#include "tools/record/enlarge.h"

namespace record {
namespace {

// Lossless effort, 0 to 9: the frames are small rectangles of few colours, where more effort buys
// little, and at 0 the encoder gives up looking for repeats.
constexpr int kLosslessLevel = 1;
constexpr uint32_t kTransparent = 0;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Frees what the encoder wrote on every way out.
struct EncodedFrame {
  EncodedFrame() { WebPMemoryWriterInit(&writer); }
  ~EncodedFrame() { WebPMemoryWriterClear(&writer); }
  WebPMemoryWriter writer;
};

}  // namespace

WebpMaker::WebpMaker(Geometry geometry, int loop, int64_t hold_ms)
    : geometry_(std::move(geometry)),
      loop_(loop),
      hold_ms_(hold_ms),
      schedule_(1000, kMinWebpFrameMs, [this](const Frame& frame, int64_t, int64_t duration_ms) {
        Encode(frame, duration_ms);
      }) {
  if (!WebPConfigInit(&config_) || !WebPConfigLosslessPreset(&config_, kLosslessLevel)) {
    failure_ = tools::Failure{"WebP: the library does not match its headers"};
  }
  mux_ = WebPMuxNew();
  if (mux_ == nullptr && !failure_) failure_ = tools::Failure{"WebP: out of memory"};
}

WebpMaker::~WebpMaker() { WebPMuxDelete(mux_); }

void WebpMaker::Add(const Frame& frame, int64_t time_ns) { schedule_.Add(frame, time_ns); }

void WebpMaker::Encode(const Frame& frame, int64_t duration_ms) {
  if (failure_) return;
  const ScreenChange change = CompareScreens(any_ ? &shown_ : nullptr, frame);
  // The rectangle at the output size, its corner moved to even coordinates as the format stores
  // them; a screen that changed no colour is one transparent pixel that only takes time.
  const int scale = geometry_.scale();
  int left = 0, top = 0, right = 1, bottom = 1;
  if (!change.empty()) {
    left = change.x0 * scale & ~1;
    top = geometry_.FirstRow(change.y0) & ~1;
    right = (change.x1 + 1) * scale;
    bottom = geometry_.FirstRow(change.y1 + 1);
  }
  // On a canvas, the first frame covers all of it, black around the picture; the others are
  // moved by the picture's corner, which is even.
  const bool whole_canvas = !any_ && geometry_.on_canvas();
  const int x_offset = whole_canvas ? 0 : left + geometry_.left();
  const int y_offset = whole_canvas ? 0 : top + geometry_.top();
  const int width = whole_canvas ? geometry_.canvas_width() : right - left;
  const int height = whole_canvas ? geometry_.canvas_height() : bottom - top;
  const std::array<uint32_t, 256> colours = ArgbOf(frame.palette);
  argb_.assign(static_cast<size_t>(width) * static_cast<size_t>(height),
               whole_canvas ? kOpaqueBlack : kTransparent);
  if (!change.empty()) {
    const int shift_x = left + geometry_.left() - x_offset;
    const int shift_y = top + geometry_.top() - y_offset;
    for (int y = top; y < bottom; ++y) {
      const size_t row = static_cast<size_t>(geometry_.SourceRow(y)) * kWidth;
      uint32_t* out = &argb_[static_cast<size_t>(y - top + shift_y) * static_cast<size_t>(width) +
                             static_cast<size_t>(shift_x)];
      for (int x = left; x < right; ++x, ++out) {
        const size_t i = row + static_cast<size_t>(x / scale);
        if (change.drawn[i]) *out = colours[frame.pixels[i]];
      }
    }
  }

  WebPPicture picture;
  if (!WebPPictureInit(&picture)) {
    failure_ = tools::Failure{"WebP: the library does not match its headers"};
    return;
  }
  EncodedFrame encoded;
  picture.use_argb = 1;
  picture.width = width;
  picture.height = height;
  picture.argb = argb_.data();  // borrowed: the picture owns no memory
  picture.argb_stride = width;
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &encoded.writer;
  const bool done = WebPEncode(&config_, &picture);
  const WebPEncodingError error = picture.error_code;
  WebPPictureFree(&picture);
  if (!done) {
    failure_ = tools::Failure{"WebP: cannot encode a frame (error " + std::to_string(error) + ")"};
    return;
  }

  WebPMuxFrameInfo info{};
  info.bitstream = {encoded.writer.mem, encoded.writer.size};
  info.x_offset = x_offset;
  info.y_offset = y_offset;
  info.duration = static_cast<int>(duration_ms);
  info.id = WEBP_CHUNK_ANMF;
  info.dispose_method = WEBP_MUX_DISPOSE_NONE;
  // Transparent pixels keep what the frames before drew; the first frame covers the canvas.
  info.blend_method = any_ ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
  if (WebPMuxPushFrame(mux_, &info, 1) != WEBP_MUX_OK) {
    failure_ = tools::Failure{"WebP: out of memory"};
    return;
  }
  shown_ = frame;
  any_ = true;
}

tools::Outcome<std::string> WebpMaker::Finish() {
  if (!schedule_.Finish(hold_ms_)) return tools::Failure{kNoScreen};
  if (failure_) return *failure_;
  const WebPMuxAnimParams animation{kOpaqueBlack, loop_};
  struct Assembled {
    Assembled() { WebPDataInit(&data); }
    ~Assembled() { WebPDataClear(&data); }
    WebPData data;
  } assembled;
  if (WebPMuxSetCanvasSize(mux_, geometry_.canvas_width(), geometry_.canvas_height()) !=
          WEBP_MUX_OK ||
      WebPMuxSetAnimationParams(mux_, &animation) != WEBP_MUX_OK ||
      WebPMuxAssemble(mux_, &assembled.data) != WEBP_MUX_OK) {
    return tools::Failure{"WebP: cannot assemble the animation"};
  }
  return std::string(reinterpret_cast<const char*>(assembled.data.bytes), assembled.data.size);
}

}  // namespace record
