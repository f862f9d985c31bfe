/*
 * Turns the recorder's command line into an Options value and then derives what each kind of
 * output gets from it. OptionTable pairs every option with its help text and a setter lambda;
 * Usage reads the texts and ParseOptions runs the setters, then refuses options that overlap.
 * Ranges and defaults come from Rule(), so the help, the messages and the checks all use the same
 * table. The expected order is ParseOptions, then KindOfOutput, then CheckFitsOutput, and only
 * then GeometryFor, LookFor and TimingFor. GeometryFor dereferences a framed geometry that only
 * CheckFrame has proved to exist.
 */
#include "tools/record/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "machine/monitor.h"
#include "settings/speed.h"
#include "tools/common/option_scanner.h"
#include "tools/common/tool_error.h"

namespace record {

// Shared by the messages in ParseOptions, KindOfOutput and CheckFitsOutput, so every complaint
// about -o lists the same choices.
const char kEndings[] = "a file ending in .gif, .webp, .mp4 or .png, or a folder";

namespace {

// --size: a 4:3 size whose width is a whole number of times the screen's.
int SizeScale(const std::string& text) {
  // SizeScaleOf returns 0 for any text that is not such a size, and that 0 is the only case
  // refused here; the message's largest size is built from kMaxSizeScale.
  const int scale = SizeScaleOf(text);
  if (scale == 0) {
    throw tools::ToolError("--size takes a 4:3 size in steps of 320 x 240 (320x240, 640x480, ... " +
                           std::to_string(kWidth * kMaxSizeScale) + "x" +
                           std::to_string(vga::kSquarePixelHeight * kMaxSizeScale) + "), not " +
                           pc::QuotedValue(text));
  }
  return scale;
}

// Only the text is lowered before comparing, so the ending must be written in lower case;
// "RUN.GIF" matches ".gif", and a text shorter than the ending never matches.
bool EndsWith(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i) {
    const char c = text[text.size() - ending.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != ending[i]) return false;
  }
  return true;
}

// A bound or default as the help and the messages say it: 600, 0.1, 0.01.
std::string Said(double number) {
  // %g drops trailing zeros and uses at most six significant digits, so 600 prints as "600" and
  // 0.1 as "0.1", the form the help shows.
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}
// "from 1 to 10": an option's range, by its rule.
std::string Range(std::string_view name) {
  // Gives "from 0 to 600" for hold, since its rule leaves least at 0.
  return "from " + Said(Rule(name).least) + " to " + Said(Rule(name).most);
}
std::string Default(std::string_view name) { return Said(Rule(name).fallback); }
// A 4:3 size in screen pixels of the given width: 640x480.
std::string Size(int scale) {
  return std::to_string(kWidth * scale) + "x" + std::to_string(vga::kSquarePixelHeight * scale);
}
// Yields "of seconds from 0.1 to 600" for duration, handed to tools::Number as its range text.
std::string Seconds(std::string_view name) { return "of seconds " + Range(name); }
// The --frame help text and its error message name the four shapes literally, so this stops the
// table's word list from changing without them.
static_assert(Rule("frame").words.size() == 4, "--frame's help and message name four shapes");

// Truncates toward zero; the bounds passed in are whole numbers, so nothing is lost, and
// tools::WholeNumber takes them as long.
constexpr long Whole(double bound) { return static_cast<long>(bound); }

// Every option: what it is called, what it takes, what it does and its default, and how it
// sets the options.
std::vector<tools::Option> OptionTable(Options& o) {
  // Every lambda captures o by reference, so the returned table is only usable while o lives; the
  // help strings are rebuilt on each call.
  return {
      {"-C", "DIR", "read pic1.raw and pic2.raw from DIR (default: the current folder)",
       [&](const std::string& v) {
         o.picture_folder = v;
         // Recorded separately so ParseOptions can refuse -C together with --set, which both fill
         // picture_folder.
         o.folder_given = true;
       }},
      {"--set", "DIR",
       "record a set of pictures sharing one palette, DIR/01.raw, DIR/02.raw, ... (two or more, "
       "in the order of their numbers), each sweeping into the next in one animation",
       [&](const std::string& v) {
         // Without this check an empty name would leave picture_folder empty while set is true.
         if (v.empty()) throw tools::ToolError("--set needs a folder name");
         o.picture_folder = v;
         o.set = true;
       }},
      {"--there-and-back", "",
       "after the sweep, hold, then the program again on the pair swapped, so the last picture "
       "sweeps back to the first and a looping animation has no jump",
       [&](const std::string&) { o.there_and_back = true; }},
      {"-o", "OUT",
       "what to write, chosen by its ending: .gif or .webp an animation (640x480), .mp4 a video "
       "with the bells (1600x1200), .png the final screen (640x480); any other name is a folder "
       "that receives the frames (320x200), made with its parents when missing. Required.",
       [&](const std::string& v) {
         if (v.empty()) throw tools::ToolError("-o needs a file or folder name");
         o.output = v;
       }},
      {"--every", "tick|square|pass",
       "when a frame is taken: every 1/fps second of the run (tick, the default), after each "
       "square of the sweep, or after each pass",
       [&](const std::string& v) {
         // The words accepted here are the same three, in the same order, as kEveryWords in the
         // rules table.
         o.timing.every = tools::Choice<Every>(
             "--every", v,
             {{"tick", Every::kTick}, {"square", Every::kSquare}, {"pass", Every::kPass}});
       }},
      {"--fps", "N",
       "frames a second with --every tick, " + Range("fps") + " (default " + Default("fps") + ", " +
           std::to_string(kMp4Fps) + " for .mp4; a GIF takes at most " +
           std::to_string(kMaxGifFps) + ", a WebP " + std::to_string(kMaxWebpFps) + ")",
       [&](const std::string& v) {
         // The cast cannot overflow because the value was checked to lie from 1 to kMaxFps.
         o.timing.fps = static_cast<int>(
             tools::WholeNumber("--fps", v, Whole(Rule("fps").least), Whole(Rule("fps").most)));
         // TimingFor uses this flag to keep a given --fps for an MP4 instead of replacing it with
         // the MP4 default.
         o.fps_given = true;
       }},
      {"--speed", "X",
       "the run's pace, as BANDSWEEP_SPEED sets it for the program: 2 twice as fast, " +
           Range("speed") + " (default " + Default("speed") + ")",
       [&](const std::string& v) {
         o.timing.speed = tools::Number("--speed", v, Rule("speed").least, Rule("speed").most,
                                        settings::kSpeedRangeText);
         // Only used to refuse --speed alongside --duration.
         o.speed_given = true;
       }},
      {"--duration", "SECONDS",
       "the pace set so each sweep, first key to the bells, takes SECONDS, " + Range("duration") +
           ", whatever the band width (the holds stay as set)",
       [&](const std::string& v) {
         // Because the least duration is 0.1, any given duration is non-zero, and ParseOptions
         // relies on that to treat 0 as not given.
         o.duration_s = tools::Number("--duration", v, Rule("duration").least,
                                      Rule("duration").most, Seconds("duration"));
       }},
      {"--size", "WxH",
       "the picture's size, 4:3 in steps of " + Size(1) + " up to " + Size(kMaxSizeScale) +
           " (default " + Size(kSizeScale) + ", " + Size(kMp4SizeScale) + " for .mp4)",
       [&](const std::string& v) { o.size_scale = SizeScale(v); }},
      {"--raw", "", "the screen's 320x200 pixels as stored, not stretched to 4:3",
       [&](const std::string&) { o.raw = true; }},
      {"--scale", "N",
       "the screen's pixels enlarged N times, " + Range("scale") +
           ", not stretched to 4:3 unless --aspect is given too",
       [&](const std::string& v) {
         o.scale = static_cast<int>(tools::WholeNumber("--scale", v, Whole(Rule("scale").least),
                                                       Whole(Rule("scale").most)));
         // Tells an explicit --scale 1 apart from the default, for the size conflict check and for
         // GeometryFor.
         o.scale_given = true;
       }},
      {"--aspect", "", "with --scale: the 200 rows stretched to 240, as a VGA monitor shows them",
       [&](const std::string&) { o.aspect = true; }},
      {"--look", "sharp|crt",
       "how .mp4, .png and PNG frames draw the screen: sharp, exactly its pixels (the default), or "
       "crt, as a CRT monitor glowed (scanlines, a soft blur along them, a faint colour mask); "
       "GIF, "
       "WebP and RAW frames always keep the exact screen",
       [&](const std::string& v) {
         // LookNamed answers nothing for an unknown word, which becomes the message below.
         const auto look = look::LookNamed(v);
         if (!look) throw tools::ToolError("--look takes sharp or crt, not " + tools::Quoted(v));
         o.look = *look;
       }},
      {"--frame", "4:3|1:1|9:16|16:9",
       "the output's shape: the 4:3 picture alone (the default), or in the middle of a black "
       "canvas of 1080x1080 (1:1), 1080x1920 (9:16) or 1920x1080 (16:9), the picture in whole "
       "pixels at the largest size that fits (960x720, 960x720, 1280x960) or at --size",
       [&](const std::string& v) {
         const auto& words = Rule("frame").words;
         const auto found = std::find(words.begin(), words.end(), v);
         if (found == words.end()) {
           throw tools::ToolError("--frame takes 4:3, 1:1, 9:16 or 16:9, not " + tools::Quoted(v));
         }
         // The word's index in the rules table becomes the FrameShape, so 0 is 4:3 and CheckFrame
         // turns the shape back into that same index for CanvasOfFrame.
         o.frame = static_cast<FrameShape>(found - words.begin());
       }},
      {"--first-hold", "SECONDS",
       "how long an animation shows the first picture before the sweep, " + Range("first-hold") +
           " (default " + Default("first-hold") + ")",
       [&](const std::string& v) {
         o.first_hold_s = tools::Number("--first-hold", v, Rule("first-hold").least,
                                        Rule("first-hold").most, Seconds("first-hold"));
       }},
      {"--hold", "SECONDS",
       "how long an animation holds the final screen, " + Range("hold") + " (default " +
           Default("hold") + ")",
       [&](const std::string& v) {
         o.hold_s =
             tools::Number("--hold", v, Rule("hold").least, Rule("hold").most, Seconds("hold"));
       }},
      {"--loop", "N",
       "how many times a GIF or WebP plays, " + Range("loop") + " (default " + Default("loop") +
           ": for ever)",
       [&](const std::string& v) {
         // The rule leaves least at 0, so the range is 0 to 65535; the help calls 0, the rule's
         // default, for ever.
         o.loop = static_cast<int>(
             tools::WholeNumber("--loop", v, Whole(Rule("loop").least), Whole(Rule("loop").most)));
       }},
      {"--format", "raw|png",
       "the frames in a folder as RAW pictures the program loads (the default) or as PNG",
       [&](const std::string& v) {
         o.format = tools::Choice<FrameFormat>(
             "--format", v, {{"raw", FrameFormat::kRaw}, {"png", FrameFormat::kPng}});
         // CheckFitsOutput refuses an explicit --format for any single file except a .png.
         o.format_given = true;
       }},
      {"-h, --help", "", "show this help and exit", [&](const std::string&) { o.help = true; }},
      {"--version", "", "show the version and exit", [&](const std::string&) { o.version = true; }},
  };
}

}  // namespace

std::string Usage() {
  // The setters are never run here; the table is built only for its help texts.
  Options unused;
  return "usage: bandsweep-record [-C DIR | --set DIR] -o OUT [OPTION...] [WIDTH]\n"
         "       bandsweep-record --help | --version\n"
         "\n"
         "Runs bandsweep on DIR/pic1.raw and DIR/pic2.raw, answering both key waits at\n"
         "once, and records the graphics screen; with --set, on each picture of a set and\n"
         "the next in turn, as one recording. WIDTH and any further words reach the\n"
         "program as its own command line.\n"
         "\n" +
         tools::OptionHelp(OptionTable(unused));
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  // argv[0], the tool's own name, is skipped.
  const std::vector<std::string> words(argv + 1, argv + argc);
  // A width may be negative ("-8"): it is a word for the program, whose rules deal with it.
  options.words = tools::ScanOptions(words, OptionTable(options));
  // Help and version skip every required-option and conflict check below.
  if (options.help || options.version) return options;
  if (options.output.empty()) {
    throw tools::ToolError(std::string("-o OUT is required: ") + kEndings);
  }
  if (options.set && options.folder_given) {
    throw tools::ToolError("-C and --set each name the pictures' folder: give one");
  }
  // A duration_s of 0 means --duration was not given.
  if (options.duration_s != 0 && options.speed_given) {
    throw tools::ToolError("--speed and --duration each set the pace: give one");
  }
  // Each group counts as 0 or 1, so --scale with --aspect counts once, while --raw with --scale 2
  // counts 2 and is refused.
  const int sizes =
      (options.size_scale != 0) + options.raw + (options.scale_given || options.aspect);
  if (sizes > 1) {
    throw tools::ToolError("--size, --raw and --scale/--aspect each set the size: give one");
  }
  return options;
}

namespace {

// The four known endings are tried first, ignoring case. Otherwise only the last path part after a
// slash is looked at; when there is no slash, rfind gives npos and npos + 1 wraps to 0, so the
// whole name is used. "out.d" is unknown, while ".hidden", "frames." and "a.b/frames" are folders.
OutputKind KindOfName(const std::string& output) {
  if (EndsWith(output, ".gif")) return OutputKind::kGif;
  if (EndsWith(output, ".webp")) return OutputKind::kWebp;
  if (EndsWith(output, ".mp4")) return OutputKind::kMp4;
  if (EndsWith(output, ".png")) return OutputKind::kPng;
  const std::string_view name = std::string_view(output).substr(output.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  const bool has_ending = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
  return has_ending ? OutputKind::kUnknown : OutputKind::kFolder;
}

}  // namespace

OutputKind KindOfOutput(const std::string& output, bool is_folder) {
  const OutputKind named = KindOfName(output);
  // When is_folder is false the name alone decides. When it is true and the name has no file
  // ending or an unknown one, the result is a folder, so an existing folder "out.d" is taken as a
  // folder of frames.
  if (!is_folder || named == OutputKind::kFolder || named == OutputKind::kUnknown) {
    return is_folder ? OutputKind::kFolder : named;
  }
  // A name that says it is a file is one: frames poured into "run.gif" would surprise everyone.
  throw tools::FileError(output, "is a folder, but its name ends as a file's: -o takes " +
                                     std::string(kEndings) + " (a folder of frames has no ending)");
}

namespace {

// The 4:3 picture on the shape's canvas: at --size, or as large as fits in whole pixels.
void CheckFrame(const Options& options) {
  // The plain 4:3 shape has no canvas to fit.
  if (options.frame == FrameShape::k4x3) return;
  // These options set sizes that are not placed on a canvas, so only --size can go with a frame.
  if (options.raw || options.scale_given || options.aspect) {
    throw tools::ToolError(
        "--frame places the 4:3 picture on its canvas: give --size, not --raw, "
        "--scale or --aspect");
  }
  const auto frame = static_cast<size_t>(options.frame);
  const CanvasSize canvas = CanvasOfFrame(frame);
  // Only a given --size can fail to fit here; with size_scale 0 the largest size that fits is
  // chosen later.
  if (options.size_scale != 0 && !FramedGeometry(frame, options.size_scale)) {
    throw tools::ToolError("--size " + std::to_string(kWidth * options.size_scale) + "x" +
                           std::to_string(vga::kSquarePixelHeight * options.size_scale) +
                           " does not fit in the frame's " + std::to_string(canvas.width) + "x" +
                           std::to_string(canvas.height));
  }
}

}  // namespace

void CheckFitsOutput(const Options& options, OutputKind kind) {
  // Runs first so that GeometryFor can dereference FramedGeometry without checking it again.
  CheckFrame(options);
  // Lets --format through only for a folder or a .png; a .png with --format raw is refused further
  // down.
  if (kind != OutputKind::kFolder && options.format_given && kind != OutputKind::kPng) {
    throw tools::ToolError("--format is for a folder of frames, not a single file");
  }
  switch (kind) {
    case OutputKind::kUnknown:
      throw tools::ToolError("cannot tell what to write to " + tools::Quoted(options.output) +
                             ": -o takes " + kEndings);
    case OutputKind::kGif:
      // Compares the parsed or default fps; the MP4 default applied by TimingFor does not matter
      // here, since MP4 has no limit.
      if (options.timing.fps > MostFps(kGifOutput)) {
        throw tools::ToolError(
            "--fps above " + std::to_string(kMaxGifFps) +
            " cannot be shown by a GIF (viewers slow delays under 2 cs to 10 cs)");
      }
      break;
    case OutputKind::kWebp:
      if (options.timing.fps > MostFps(kWebpOutput)) {
        throw tools::ToolError(
            "--fps above " + std::to_string(kMaxWebpFps) +
            " cannot be shown by a WebP (browsers slow frames under 11 ms to 100 ms)");
      }
      break;
    case OutputKind::kMp4:
      break;
    case OutputKind::kPng:
      if (options.format_given && options.format != FrameFormat::kPng) {
        throw tools::ToolError("--format raw does not fit an output ending in .png");
      }
      break;
    case OutputKind::kFolder:
      // A RAW frame keeps the screen's stored pixels, so no canvas or enlargement can apply to it.
      if (options.format == FrameFormat::kRaw && options.frame != FrameShape::k4x3) {
        throw tools::ToolError("RAW frames are always 320 x 200: --frame needs --format png");
      }
      if (options.format == FrameFormat::kRaw &&
          (options.scale != 1 || options.aspect || options.size_scale != 0)) {
        throw tools::ToolError(
            "RAW frames are always 320 x 200: --size, --scale and --aspect need --format png");
      }
      break;
  }
}

Geometry GeometryFor(const Options& options, OutputKind kind) {
  if (options.frame != FrameShape::k4x3) {
    // Uses size_scale directly, so 0 asks for the largest size that fits; CheckFitsOutput has
    // already confirmed the result exists.
    return *FramedGeometry(static_cast<size_t>(options.frame), options.size_scale);  // checked
  }
  // The order matters: --scale or --aspect comes before --raw and --size. --aspect alone uses
  // whatever options.scale holds.
  if (options.scale_given || options.aspect) return Geometry(options.scale, options.aspect);
  if (options.raw) return Geometry::Raw();
  if (options.size_scale != 0) return Geometry(options.size_scale, true);
  // No size option was given, so the output kind chooses the default: the MP4's larger size, a
  // folder's raw screen, or the 4:3 default for the rest.
  switch (kind) {
    case OutputKind::kMp4:
      return Geometry(kMp4SizeScale, true);
    case OutputKind::kFolder:
      return Geometry::Raw();
    default:
      return Geometry(kSizeScale, true);
  }
}

look::Look LookFor(const Options& options, OutputKind kind) {
  // Only these outputs draw the look; GIF, WebP and RAW frames always get sharp, whatever was
  // asked for.
  const bool drawn = kind == OutputKind::kMp4 || kind == OutputKind::kPng ||
                     (kind == OutputKind::kFolder && options.format == FrameFormat::kPng);
  return drawn ? options.look : look::Look::kSharp;
}

std::optional<std::string> LookNote(const Options& options, OutputKind kind) {
  // A note is returned only when the requested look is not the one that will be used; the wording
  // assumes that requested look is crt.
  if (options.look == LookFor(options, kind)) return std::nullopt;
  const char* what = kind == OutputKind::kGif    ? "a GIF"
                     : kind == OutputKind::kWebp ? "a WebP"
                                                 : "RAW frames";
  return std::string("--look crt: ") + what +
         " keeps the exact screen; the look is drawn in .mp4, .png and PNG frames";
}

double SpeedForDuration(double seconds, const RunLength& length) {
  // Turns the run's length and the wanted seconds into a pace, which must still lie in the same
  // range that --speed takes.
  const double speed = SpeedForSeconds(length, seconds);
  if (speed < settings::kMinSpeed || speed > settings::kMaxSpeed) {
    char text[160];
    std::snprintf(text, sizeof text, "--duration %g needs a pace of %g, and a run's pace is %s",
                  seconds, speed, std::string(settings::kSpeedRangeText).c_str());
    throw tools::ToolError(text);
  }
  return speed;
}

Timing TimingFor(const Options& options, OutputKind kind) {
  Timing timing = options.timing;
  // Only an MP4 without an explicit --fps switches to the MP4 default; every other kind keeps the
  // parsed or default value.
  if (kind == OutputKind::kMp4 && !options.fps_given) timing.fps = DefaultFps(kMp4Output);
  return timing;
}

}  // namespace record
