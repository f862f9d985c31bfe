#include "tools/record/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "backends/live/pacer.h"

namespace record {

const char kUsage[] =
    "usage: bandsweep-record [-C DIR] -o OUT [--every tick|square|pass] [--fps N] [--speed X]\n"
    "                        [--size WxH | --raw] [--first-hold SECONDS] [--hold SECONDS]\n"
    "                        [--loop N] [--format raw|png] [WIDTH]\n"
    "Runs bandsweep on DIR/pic1.raw and DIR/pic2.raw and records the graphics screen.\n"
    "OUT ending in .gif, .webp: an animation (640x480); .mp4: a video with the bells\n"
    "(1600x1200); .png: the final screen (640x480); otherwise an existing folder that receives\n"
    "frame-0000.raw (or .png), frame-0001, ... of the screen as stored (320x200).\n";

const char kEndings[] = "a file ending in .gif, .webp, .mp4 or .png, or an existing folder";

namespace {

long WholeNumber(const std::string& option, const std::string& text, long low, long high,
                 const std::string& range_text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    throw UsageError(option + " takes a whole number " + range_text + ", not '" + text + "'");
  }
  return value;
}

double Number(const std::string& option, const std::string& text, double low, double high,
              bool low_allowed, const std::string& range_text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  const bool above_low = low_allowed ? value >= low : value > low;
  if (text.empty() || *end != '\0' || !std::isfinite(value) || !above_low || value > high) {
    throw UsageError(option + " takes a number " + range_text + ", not '" + text + "'");
  }
  return value;
}

// --size: a 4:3 size whose width is a whole number of times the screen's.
int SizeScale(const std::string& text) {
  int width = 0, height = 0;
  char end = 0;
  const bool parsed = std::sscanf(text.c_str(), "%5dx%5d%c", &width, &height, &end) == 2;
  if (!parsed || width % kWidth != 0 || width < kWidth || width > kWidth * kMaxSizeScale ||
      height * 4 != width * 3) {
    throw UsageError("--size takes a 4:3 size in steps of 320 x 240 (320x240, 640x480, ... " +
                     std::to_string(kWidth * kMaxSizeScale) + "x" +
                     std::to_string(240 * kMaxSizeScale) + "), not '" + text + "'");
  }
  return width / kWidth;
}

bool EndsWith(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i) {
    const char c = text[text.size() - ending.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != ending[i]) return false;
  }
  return true;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  bool options_ended = false;
  for (int n = 1; n < argc; ++n) {
    const std::string word = argv[n];
    // A width may be negative ("-8"): the program's rules deal with it.
    const bool is_word = options_ended || word.size() < 2 || word[0] != '-' ||
                         std::isdigit(static_cast<unsigned char>(word[1]));
    if (is_word) {
      options.words.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    std::string name = word;
    std::optional<std::string> attached;
    if (const size_t equals = word.find('=');
        word.starts_with("--") && equals != std::string::npos) {
      name = word.substr(0, equals);
      attached = word.substr(equals + 1);
    }
    auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (n + 1 >= argc) throw UsageError(name + " needs a value");
      return argv[++n];
    };
    auto no_value = [&] {
      if (attached) throw UsageError(name + " takes no value");
    };

    if (name == "-h" || name == "--help") {
      no_value();
      options.help = true;
    } else if (name == "-C") {
      options.picture_folder = value();
    } else if (name == "-o") {
      options.output = value();
      if (options.output.empty()) throw UsageError("-o needs a file or folder name");
    } else if (name == "--every") {
      const std::string every = value();
      if (every == "tick") {
        options.timing.every = Every::kTick;
      } else if (every == "square") {
        options.timing.every = Every::kSquare;
      } else if (every == "pass") {
        options.timing.every = Every::kPass;
      } else {
        throw UsageError("--every takes tick, square or pass, not '" + every + "'");
      }
    } else if (name == "--fps") {
      options.timing.fps = static_cast<int>(
          WholeNumber(name, value(), 1, kMaxFps, "from 1 to " + std::to_string(kMaxFps)));
      options.fps_given = true;
    } else if (name == "--speed") {
      options.timing.speed =
          Number(name, value(), pc::kMinSpeed, pc::kMaxSpeed, true, pc::kSpeedRangeText);
    } else if (name == "--format") {
      const std::string format = value();
      if (format == "raw") {
        options.format = FrameFormat::kRaw;
      } else if (format == "png") {
        options.format = FrameFormat::kPng;
      } else {
        throw UsageError("--format takes raw or png, not '" + format + "'");
      }
      options.format_given = true;
    } else if (name == "--first-hold") {
      options.first_hold_s = Number(name, value(), 0, 600, true, "of seconds from 0 to 600");
    } else if (name == "--size") {
      options.size_scale = SizeScale(value());
    } else if (name == "--raw") {
      no_value();
      options.raw = true;
    } else if (name == "--hold") {
      options.hold_s = Number(name, value(), 0, 600, true, "of seconds from 0 to 600");
    } else if (name == "--loop") {
      options.loop = static_cast<int>(WholeNumber(name, value(), 0, 65535, "from 0 to 65535"));
    } else if (name == "--scale") {
      options.scale = static_cast<int>(WholeNumber(name, value(), 1, 10, "from 1 to 10"));
    } else if (name == "--aspect") {
      no_value();
      options.aspect = true;
    } else {
      throw UsageError("unknown option '" + word + "' (see --help)");
    }
  }
  if (!options.help && options.output.empty()) {
    throw UsageError(std::string("-o OUT is required: ") + kEndings);
  }
  const int sizes =
      (options.size_scale != 0) + options.raw + (options.scale != 1 || options.aspect);
  if (sizes > 1) throw UsageError("--size, --raw and --scale/--aspect each set the size: give one");
  return options;
}

OutputKind KindOfOutput(const std::string& output, bool is_folder) {
  if (is_folder) return OutputKind::kFolder;
  if (EndsWith(output, ".gif")) return OutputKind::kGif;
  if (EndsWith(output, ".webp")) return OutputKind::kWebp;
  if (EndsWith(output, ".mp4")) return OutputKind::kMp4;
  if (EndsWith(output, ".png")) return OutputKind::kPng;
  const std::string_view name = std::string_view(output).substr(output.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  const bool has_ending = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
  return has_ending ? OutputKind::kUnknown : OutputKind::kFolder;
}

void CheckFitsOutput(const Options& options, OutputKind kind) {
  if (kind != OutputKind::kFolder && options.format_given && kind != OutputKind::kPng) {
    throw UsageError("--format is for a folder of frames, not a single file");
  }
  switch (kind) {
    case OutputKind::kUnknown:
      throw UsageError("cannot tell what to write to '" + options.output + "': -o takes " +
                       kEndings);
    case OutputKind::kGif:
      if (options.timing.fps > kMaxGifFps) {
        throw UsageError("--fps above " + std::to_string(kMaxGifFps) +
                         " cannot be shown by a GIF (viewers slow delays under 2 cs to 10 cs)");
      }
      break;
    case OutputKind::kWebp:
      if (options.timing.fps > kMaxWebpFps) {
        throw UsageError("--fps above " + std::to_string(kMaxWebpFps) +
                         " cannot be shown by a WebP (browsers slow frames under 11 ms to 100 ms)");
      }
      break;
    case OutputKind::kMp4:
      break;
    case OutputKind::kPng:
      if (options.format_given && options.format != FrameFormat::kPng) {
        throw UsageError("--format raw does not fit an output ending in .png");
      }
      break;
    case OutputKind::kFolder:
      if (options.format == FrameFormat::kRaw &&
          (options.scale != 1 || options.aspect || options.size_scale != 0)) {
        throw UsageError(
            "RAW frames are always 320 x 200: --size, --scale and --aspect need --format png");
      }
      break;
  }
}

Geometry GeometryFor(const Options& options, OutputKind kind) {
  if (options.scale != 1 || options.aspect) return Geometry(options.scale, options.aspect);
  if (options.raw) return Geometry::Raw();
  if (options.size_scale != 0) return Geometry(options.size_scale, true);
  switch (kind) {
    case OutputKind::kMp4:
      // Each screen pixel an exact 5 x 6 block, wide enough that the video's colour samples,
      // shared by 2 x 2 pixels, blur no screen pixel.
      return Geometry(5, true);
    case OutputKind::kFolder:
      return Geometry::Raw();
    default:
      return Geometry(2, true);
  }
}

Timing TimingFor(const Options& options, OutputKind kind) {
  Timing timing = options.timing;
  if (kind == OutputKind::kMp4 && !options.fps_given) timing.fps = kMp4Fps;
  return timing;
}

}  // namespace record
