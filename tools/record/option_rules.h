// The recorder's options, stated once: each one's name, what it takes, its range, its default and
// which outputs take it. The command line says a name as --hold, the page's script API as hold;
// each phrases the same rule in its own words. The check below throws nothing, so the page's
// module makes it exactly as written here. A new option is one entry in OptionRules().
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "backends/record/recorder.h"
#include "settings/look.h"
#include "settings/speed.h"
#include "tools/common/outcome.h"
#include "tools/record/geometry.h"

namespace record {

// What a recording writes; a set of them is a bit mask.
enum Output : unsigned {
  kGifOutput = 1,
  kWebpOutput = 2,
  kMp4Output = 4,
  kPngOutput = 8,
  kFramesOutput = 16,
};
inline constexpr unsigned kAnimations = kGifOutput | kWebpOutput | kMp4Output;
inline constexpr unsigned kEveryOutput = kAnimations | kPngOutput | kFramesOutput;

enum class Takes {
  kNumber,       // least to most, in unit
  kWholeNumber,  // least to most
  kWord,         // one of words
  kSize,         // WxH, 4:3 in steps of 320 x 240 up to most times that
  kSwitch,       // on or off
};

struct OptionRule {
  std::string_view name;  // the long name without its dashes
  Takes takes;
  double least = 0;
  double most = 0;
  double fallback = 0;         // the default of a number; a word's is words[0]
  std::string_view unit = {};  // "seconds", or empty
  std::span<const std::string_view> words = {};
  unsigned outputs = kEveryOutput;  // the outputs it changes
  unsigned in_page = kEveryOutput;  // of those, the ones the page's recordings take it for
};

inline constexpr int kMaxGifFps = 50;
inline constexpr int kMaxWebpFps = 90;  // browsers slow frames of 10 ms or less to 100 ms
inline constexpr int kMaxFps = 1000;
inline constexpr int kFps = 50;
inline constexpr int kMp4Fps = 60;  // the most video platforms take; --fps 70 is the VGA's refresh
inline constexpr int kMaxSizeScale = 10;
// The default sizes, as the width of a screen pixel at 4:3: 640 x 480, and for the MP4 1600 x 1200,
// each screen pixel an exact 5 x 6 block, wide enough that the video's colour samples, shared by
// 2 x 2 pixels, blur no screen pixel.
inline constexpr int kSizeScale = 2;
inline constexpr int kMp4SizeScale = 5;

inline constexpr std::array<std::string_view, 3> kEveryWords{"tick", "square", "pass"};
inline constexpr std::array<std::string_view, 2> kLookWords{"sharp", "crt"};
inline constexpr std::array<std::string_view, 2> kFormatWords{"raw", "png"};
// The output's shape: the 4:3 picture alone, or on a square, a vertical or a wide black canvas.
inline constexpr std::array<std::string_view, 4> kFrameWords{"4:3", "1:1", "9:16", "16:9"};

inline constexpr std::array kOptionRules{
    OptionRule{.name = "every",
               .takes = Takes::kWord,
               .words = kEveryWords,
               .outputs = kAnimations | kFramesOutput,
               .in_page = kGifOutput | kWebpOutput},
    OptionRule{.name = "fps",
               .takes = Takes::kWholeNumber,
               .least = 1,
               .most = kMaxFps,
               .fallback = kFps,
               .outputs = kAnimations | kFramesOutput},
    OptionRule{.name = "speed",
               .takes = Takes::kNumber,
               .least = settings::kMinSpeed,
               .most = settings::kMaxSpeed,
               .fallback = 1,
               .outputs = kAnimations | kFramesOutput,
               .in_page = kGifOutput | kWebpOutput},
    OptionRule{.name = "size", .takes = Takes::kSize, .least = 1, .most = kMaxSizeScale},
    OptionRule{.name = "raw", .takes = Takes::kSwitch},
    OptionRule{.name = "scale",
               .takes = Takes::kWholeNumber,
               .least = 1,
               .most = kMaxSizeScale,
               .fallback = 1},
    OptionRule{.name = "aspect", .takes = Takes::kSwitch},
    OptionRule{.name = "look",
               .takes = Takes::kWord,
               .words = kLookWords,
               .outputs = kMp4Output | kPngOutput | kFramesOutput,
               .in_page = kPngOutput},
    OptionRule{.name = "first-hold",
               .takes = Takes::kNumber,
               .most = 600,
               .fallback = 1,
               .unit = "seconds",
               .outputs = kAnimations},
    OptionRule{.name = "hold",
               .takes = Takes::kNumber,
               .most = 600,
               .fallback = 2,
               .unit = "seconds",
               .outputs = kAnimations},
    OptionRule{.name = "loop",
               .takes = Takes::kWholeNumber,
               .most = 65535,
               .outputs = kGifOutput | kWebpOutput},
    OptionRule{.name = "format",
               .takes = Takes::kWord,
               .words = kFormatWords,
               .outputs = kFramesOutput,
               .in_page = 0},
    // The runs after the first: the pair swapped, or a set's last picture into its first.
    OptionRule{.name = "there-and-back", .takes = Takes::kSwitch},
    OptionRule{.name = "frame",
               .takes = Takes::kWord,
               .words = kFrameWords,
               .outputs = kAnimations | kPngOutput | kFramesOutput,
               .in_page = kAnimations | kPngOutput},
    // The pace that makes each sweep last this long; instead of speed.
    OptionRule{.name = "duration",
               .takes = Takes::kNumber,
               .least = 0.1,
               .most = 600,
               .unit = "seconds",
               .outputs = kAnimations | kFramesOutput,
               .in_page = kAnimations},
};

// The rule of that name; every name asked for here is in the table.
constexpr const OptionRule& Rule(std::string_view name) {
  for (const OptionRule& rule : kOptionRules) {
    if (rule.name == name) return rule;
  }
  return kOptionRules[0];  // unreachable for the names this program asks for
}

// The canvas of the frame shape numbered as kFrameWords; 0 x 0 for 4:3, the picture alone.
struct CanvasSize {
  int width;
  int height;
};
CanvasSize CanvasOfFrame(size_t frame);

// The 4:3 picture on the frame's canvas: at the size scale gives (the width of a screen pixel),
// or with scale 0 the largest in whole pixels that fits. Nothing when it does not fit.
std::optional<Geometry> FramedGeometry(size_t frame, int scale);

// The most frames a second an output shows, and its default.
int MostFps(Output output);
int DefaultFps(Output output);

// The width of a screen pixel that a --size such as 640x480 gives (4:3, in steps of 320 x 240),
// or 0 when the text is not such a size.
int SizeScaleOf(const std::string& text);

// An option as a script gives it: its name, the type of its value and the value as text.
struct GivenOption {
  enum class Type { kNumber, kText, kSwitch, kOther };
  std::string name;
  Type type;
  std::string text;
};

// A recording's settings with every option checked and every default filled in.
struct RecordingSettings {
  Timing timing;
  double first_hold_s = Rule("first-hold").fallback;
  double hold_s = Rule("hold").fallback;
  int loop = 0;
  int scale = kSizeScale;
  bool aspect = true;
  look::Look look = look::Look::kSharp;
  double duration_s = 0;        // each sweep's length, which sets the pace; 0 when not given
  size_t frame = 0;             // kFrameWords' order: 0 is 4:3, the picture alone
  bool size_given = false;      // the picture's size; else on a canvas, the largest that fits
  bool there_and_back = false;  // the last picture sweeps back to the first
  Geometry geometry() const {
    if (frame != 0) return *FramedGeometry(frame, size_given ? scale : 0);  // checked to fit
    return Geometry(scale, aspect);
  }
};

// The options a script gives for an output, checked by the rules and said in the script's words
// ("hold takes 0 to 600 seconds, not 700"): a name the rules do not have, one the output or the
// page does not take, a wrong type or a value out of range is refused.
tools::Outcome<RecordingSettings> CheckScriptOptions(Output output,
                                                     std::span<const GivenOption> given);

}  // namespace record
