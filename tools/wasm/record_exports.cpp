// cores/bandsweep-record.wasm: the recorder's GIF, WebP and final PNG made from screens the
// caller gives (see bandsweep_cores.h).
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/look.h"
#include "tools/record/frames/picture_files.h"
#include "tools/record/gif/gif_maker.h"
#include "tools/record/option_rules.h"
#include "tools/record/webp/webp_maker.h"
#include "tools/wasm/outputs.h"

#define BS_EXPORT(name) __attribute__((export_name(#name)))

namespace {

// The limits of the recorder's options.
constexpr auto kMostScale = static_cast<uint32_t>(record::Rule("scale").most);
constexpr auto kMostLoops = static_cast<uint32_t>(record::Rule("loop").most);
constexpr double kMostHoldSeconds = record::Rule("hold").most;

// The size of a picture as the recorder's --size, --scale, --aspect or --raw make it, or a
// refusal.
std::optional<record::Geometry> PictureGeometry(uint32_t width, uint32_t height) {
  const uint32_t scale = width / record::kWidth;
  if (width % record::kWidth != 0 || scale < 1 || scale > kMostScale ||
      (height != scale * record::kHeight && height != scale * 240)) {
    cores::Fail(BS_REFUSED, "no picture size " + std::to_string(width) + "x" +
                                std::to_string(height) +
                                ": the width 320 x N (N from 1 to 10), the height 200 x N or "
                                "240 x N");
    return std::nullopt;
  }
  return record::Geometry(static_cast<int>(scale), static_cast<int>(height));
}

// The picture on a black canvas of canvas_width x canvas_height (--frame), or alone when those
// are the picture's size; or a refusal.
std::optional<record::Geometry> OnCanvas(std::optional<record::Geometry> picture,
                                         uint32_t canvas_width, uint32_t canvas_height) {
  if (!picture) return std::nullopt;
  const auto width = static_cast<uint32_t>(picture->width());
  const auto height = static_cast<uint32_t>(picture->height());
  if (canvas_width == width && canvas_height == height) return picture;
  constexpr uint32_t kMostCanvas = 1920;  // the widest or tallest of the frame shapes
  if (canvas_width < width || canvas_height < height || canvas_width > kMostCanvas ||
      canvas_height > kMostCanvas) {
    cores::Fail(BS_REFUSED, "no canvas " + std::to_string(canvas_width) + "x" +
                                std::to_string(canvas_height) + " for a picture of " +
                                std::to_string(width) + "x" + std::to_string(height));
    return std::nullopt;
  }
  return picture->OnCanvas(static_cast<int>(canvas_width), static_cast<int>(canvas_height));
}

// A screen as the caller gives it: 64,000 indices and 768 palette bytes.
record::Frame ScreenFrame(const uint8_t* indices, const uint8_t* palette) {
  record::Frame frame;
  std::memcpy(frame.pixels.data(), indices, frame.pixels.size());
  std::memcpy(frame.palette.data(), palette, frame.palette.size());
  return frame;
}

// An animation being made: one of the two.
struct Animation {
  std::unique_ptr<record::GifMaker> gif;
  std::unique_ptr<record::WebpMaker> webp;
  int64_t last_ns = 0;
};
// Every animation under way, by the caller's number for it: two saves made at once (a GIF and a
// WebP asked for one after the other, their runs taking turns) each add to their own.
std::map<uint32_t, Animation>& Animations() {
  static std::map<uint32_t, Animation> animations;
  return animations;
}

// A script's options as the page hands them over, one a line: name, a tab, the type of its value
// (n number, t text, b true or false, o anything else), a tab, the value as text.
std::vector<record::GivenOption> GivenOptions(const char* text) {
  std::vector<record::GivenOption> given;
  std::istringstream lines(text == nullptr ? "" : text);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab + 1 >= line.size()) continue;
    using Type = record::GivenOption::Type;
    const char type = line[tab + 1];
    given.push_back({line.substr(0, tab),
                     type == 'n'   ? Type::kNumber
                     : type == 't' ? Type::kText
                     : type == 'b' ? Type::kSwitch
                                   : Type::kOther,
                     tab + 3 <= line.size() ? line.substr(tab + 3) : ""});
  }
  return given;
}

}  // namespace

namespace {

// The picture's size, or nothing after a refusal (BS_REFUSED, with the recorder's words for the
// first option out of its range).
std::optional<record::Geometry> CheckAnimation(uint32_t kind, uint32_t width, uint32_t height,
                                               uint32_t canvas_width, uint32_t canvas_height,
                                               uint32_t loop, double hold_seconds) {
  cores::StartCall();
  if (kind > BS_WEBP) {
    cores::Fail(BS_REFUSED, "kind is 0 (GIF) or 1 (WebP)");
    return std::nullopt;
  }
  std::optional<record::Geometry> geometry =
      OnCanvas(PictureGeometry(width, height), canvas_width, canvas_height);
  if (!geometry) return std::nullopt;
  if (loop > kMostLoops) {
    cores::Fail(BS_REFUSED, "--loop takes 0 to 65535");
    return std::nullopt;
  }
  if (!(hold_seconds >= 0 && hold_seconds <= kMostHoldSeconds)) {
    cores::Fail(BS_REFUSED, "--hold takes 0 to 600 seconds");
    return std::nullopt;
  }
  return geometry;
}

}  // namespace

extern "C" {

BS_EXPORT(bs_animation_begin)
int32_t bs_animation_begin(uint32_t id, uint32_t kind, uint32_t width, uint32_t height,
                           uint32_t canvas_width, uint32_t canvas_height, uint32_t loop,
                           double hold_seconds) {
  Animations().erase(id);
  const std::optional<record::Geometry> geometry =
      CheckAnimation(kind, width, height, canvas_width, canvas_height, loop, hold_seconds);
  if (!geometry) return BS_REFUSED;
  Animation& animation = Animations()[id];
  if (kind == BS_GIF) {
    animation.gif = std::make_unique<record::GifMaker>(*geometry, static_cast<int>(loop),
                                                       std::llround(hold_seconds * 100));
  } else {
    animation.webp = std::make_unique<record::WebpMaker>(*geometry, static_cast<int>(loop),
                                                         std::llround(hold_seconds * 1000));
  }
  return BS_OK;
}

BS_EXPORT(bs_animation_add)
int32_t bs_animation_add(uint32_t id, const uint8_t* indices, const uint8_t* palette,
                         double time_ns) {
  cores::StartCall();
  const auto found = Animations().find(id);
  if (found == Animations().end()) return cores::Fail(BS_REFUSED, "no animation begun");
  Animation& animation = found->second;
  if (indices == nullptr || palette == nullptr) return cores::Fail(BS_REFUSED, "no screen");
  if (!(time_ns >= 0 && time_ns <= 9e15) || time_ns != std::floor(time_ns) ||
      static_cast<int64_t>(time_ns) < animation.last_ns) {
    return cores::Fail(BS_REFUSED, "times are whole nanoseconds that never decrease");
  }
  animation.last_ns = static_cast<int64_t>(time_ns);
  const record::Frame frame = ScreenFrame(indices, palette);
  if (animation.gif) {
    animation.gif->Add(frame, animation.last_ns);
  } else {
    animation.webp->Add(frame, animation.last_ns);
  }
  return BS_OK;
}

BS_EXPORT(bs_animation_finish)
int32_t bs_animation_finish(uint32_t id) {
  cores::StartCall();
  const auto found = Animations().find(id);
  if (found == Animations().end()) return cores::Fail(BS_REFUSED, "no animation begun");
  const Animation animation = std::move(found->second);
  Animations().erase(found);
  tools::Outcome<std::string> file =
      animation.gif ? animation.gif->Finish() : animation.webp->Finish();
  if (!file.ok()) return cores::Fail(BS_FAILED, file.failure().message);
  cores::AddOutput(file.value());
  return BS_OK;
}

BS_EXPORT(bs_animation_drop)
int32_t bs_animation_drop(uint32_t id) {
  cores::StartCall();
  Animations().erase(id);
  return BS_OK;
}

BS_EXPORT(bs_png)
int32_t bs_png(const uint8_t* indices, const uint8_t* palette, uint32_t width, uint32_t height,
               uint32_t canvas_width, uint32_t canvas_height, uint32_t look) {
  cores::StartCall();
  if (indices == nullptr || palette == nullptr) return cores::Fail(BS_REFUSED, "no screen");
  if (look > BS_LOOK_CRT) return cores::Fail(BS_REFUSED, "--look takes sharp or crt");
  const std::optional<record::Geometry> geometry =
      OnCanvas(PictureGeometry(width, height), canvas_width, canvas_height);
  if (!geometry) return BS_REFUSED;
  tools::Outcome<std::vector<uint8_t>> png =
      record::FinalPngBytes(ScreenFrame(indices, palette), *geometry,
                            look == BS_LOOK_CRT ? look::Look::kCrt : look::Look::kSharp);
  if (!png.ok()) return cores::Fail(BS_FAILED, png.failure().message);
  cores::AddOutput(std::move(png.value()));
  return BS_OK;
}

BS_EXPORT(bs_record_settings)
int32_t bs_record_settings(uint32_t output, const char* options) {
  cores::StartCall();
  if (output > BS_OUTPUT_PNG) return cores::Fail(BS_REFUSED, "no such output");
  constexpr record::Output kOutputs[] = {record::kGifOutput, record::kWebpOutput,
                                         record::kMp4Output, record::kPngOutput};
  const tools::Outcome<record::RecordingSettings> settings =
      record::CheckScriptOptions(kOutputs[output], GivenOptions(options));
  if (!settings.ok()) return cores::Fail(BS_REFUSED, settings.failure().message);
  const record::RecordingSettings& s = settings.value();
  const record::Geometry geometry = s.geometry();
  std::ostringstream json;
  json.precision(17);
  json << "{\"every\":" << static_cast<int>(s.timing.every) << ",\"fps\":" << s.timing.fps
       << ",\"speed\":" << s.timing.speed << ",\"durationSeconds\":" << s.duration_s
       << ",\"firstHoldSeconds\":" << s.first_hold_s << ",\"holdSeconds\":" << s.hold_s
       << ",\"loop\":" << s.loop << ",\"width\":" << geometry.width()
       << ",\"height\":" << geometry.height() << ",\"canvasWidth\":" << geometry.canvas_width()
       << ",\"canvasHeight\":" << geometry.canvas_height() << ",\"look\":\""
       << record::kLookWords[static_cast<size_t>(s.look)]
       << "\",\"thereAndBack\":" << (s.there_and_back ? "true" : "false") << "}";
  cores::AddOutput(json.str());
  return BS_OK;
}

}  // extern "C"
