/*
 * Checks a script's options for one output against kOptionRules and turns them into
 * RecordingSettings, or into a Failure whose text a script's author can read. CheckScriptOptions
 * starts from the output's defaults, finds each option's rule, refuses names that are unknown or
 * not offered for the output, and lets Apply check the value and store it. It then checks the
 * options against each other: only one way of setting the size, not both speed and duration, and a
 * frame whose canvas fits the picture. Refusal messages are built by WhatItTakes from the same
 * rule that Apply checks, so the wording and the check agree.
 */
#include "tools/record/option_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace record {

// fps's upper bound depends on the output: GIF and WebP have their own limits, and every other
// output has kMaxFps.
int MostFps(Output output) {
  switch (output) {
    case kGifOutput:
      return kMaxGifFps;
    case kWebpOutput:
      return kMaxWebpFps;
    default:
      return kMaxFps;
  }
}

int DefaultFps(Output output) { return output == kMp4Output ? kMp4Fps : kFps; }

// Index 0 has no canvas (0 x 0), and neither has any index past the table.
CanvasSize CanvasOfFrame(size_t frame) {
  // The sizes platforms take for a square, a vertical and a wide video.
  constexpr std::array<CanvasSize, kFrameWords.size()> kCanvases{
      {{0, 0}, {1080, 1080}, {1080, 1920}, {1920, 1080}}};
  return frame < kCanvases.size() ? kCanvases[frame] : CanvasSize{0, 0};
}

std::optional<Geometry> FramedGeometry(size_t frame, int scale) {
  const CanvasSize canvas = CanvasOfFrame(frame);
  // A scale of 0 asks for the largest that fits: with the 320x240 step the size wording names,
  // 1080x1080 gives min(3, 4) = 3.
  if (scale == 0) scale = std::min(canvas.width / kWidth, canvas.height / vga::kSquarePixelHeight);
  // A frame without a canvas gives scale 0 and is refused here, as is a given scale too large for
  // the canvas.
  if (scale < 1 || kWidth * scale > canvas.width ||
      vga::kSquarePixelHeight * scale > canvas.height) {
    return std::nullopt;
  }
  return Geometry(scale, true).OnCanvas(canvas.width, canvas.height);
}

int SizeScaleOf(const std::string& text) {
  int width = 0, height = 0;
  char end = 0;
  // %5d caps each number at five digits, and a third converted item means trailing text, so only
  // an exact WxH gives 2.
  if (std::sscanf(text.c_str(), "%5dx%5d%c", &width, &height, &end) != 2) return 0;
  // Width must be a whole number of screen widths and the shape 4:3: "640x480" passes 480 * 4 =
  // 640 * 3 and gives scale 2, while "640x400" gives 0.
  if (width % kWidth != 0 || width < kWidth || width > kWidth * kMaxSizeScale ||
      height * vga::kAspectWidth != width * vga::kAspectHeight) {
    return 0;
  }
  return width / kWidth;
}

namespace {

const char* OutputName(Output output) {
  switch (output) {
    case kGifOutput:
      return "a GIF";
    case kWebpOutput:
      return "a WebP";
    case kMp4Output:
      return "an MP4";
    case kPngOutput:
      return "a PNG";
    case kFramesOutput:
      return "frames";
  }
  return "";
}

// A number as a script writes it: 2, 0.5, 1000.
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The value as the script gave it: a number bare, text quoted.
std::string AsGiven(const GivenOption& option) {
  return option.type == GivenOption::Type::kText ? Quoted(option.text) : option.text;
}

// What the rule takes, as a script reads it: "0 to 600 seconds", "sharp or crt".
std::string WhatItTakes(const OptionRule& rule, Output output) {
  switch (rule.takes) {
    case Takes::kNumber:
    case Takes::kWholeNumber: {
      // fps takes its bound from MostFps, so the message names the limit of the output in use.
      const double most = rule.name == "fps" ? MostFps(output) : rule.most;
      // Appended piece by piece: GCC 12 at -O3 takes a literal + string for overlapping copies
      // (-Wrestrict), and a packager's build is at -O3.
      std::string range = rule.takes == Takes::kWholeNumber ? "a whole number from " : "";
      range += Shown(rule.least);
      range += " to ";
      range += Shown(most);
      if (!rule.unit.empty()) {
        range += ' ';
        range += rule.unit;
      }
      if (rule.name == "fps") range += std::string(" for ") + OutputName(output);
      return range;
    }
    case Takes::kWord: {
      std::string words;
      for (size_t k = 0; k < rule.words.size(); ++k) {
        // Joins the words as a sentence would: three words give "A", "B" or "C", and one word
        // stands alone.
        words += k == 0 ? "" : k + 1 == rule.words.size() ? " or " : ", ";
        words += Quoted(std::string(rule.words[k]));
      }
      return words;
    }
    case Takes::kSize:
      return "a 4:3 size in steps of 320x240 (\"320x240\", \"640x480\", ... \"" +
             std::to_string(kWidth * kMaxSizeScale) + "x" +
             std::to_string(vga::kSquarePixelHeight * kMaxSizeScale) + "\")";
    case Takes::kSwitch:
      return "true or false";
  }
  return "";
}

// The options the output takes in the page, for a refusal to list.
std::string OptionsOf(Output output) {
  std::string names;
  for (const OptionRule& rule : kOptionRules) {
    // A rule counts only if its output bits and its in-page bits both include this output.
    if ((rule.outputs & rule.in_page & output) == 0) continue;
    names += (names.empty() ? "" : ", ") + std::string(rule.name);
  }
  return names;
}

tools::Failure Refusal(const OptionRule& rule, Output output, const GivenOption& given) {
  return {std::string(rule.name) + " takes " + WhatItTakes(rule, output) + ", not " +
          AsGiven(given)};
}

std::optional<double> NumberIn(const GivenOption& given) {
  if (given.type != GivenOption::Type::kNumber) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(given.text.c_str(), &end);
  // strtod must consume the whole text, and infinities and NaN are refused.
  if (given.text.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// One option checked; its value goes into settings. A new option's value is one line here.
std::optional<tools::Failure> Apply(const OptionRule& rule, Output output, const GivenOption& given,
                                    RecordingSettings& settings) {
  switch (rule.takes) {
    case Takes::kNumber:
    case Takes::kWholeNumber: {
      const std::optional<double> value = NumberIn(given);
      const double most = rule.name == "fps" ? MostFps(output) : rule.most;
      // Whole-number rules also refuse fractions: 2.5 is refused, 3.0 is taken.
      if (!value || *value < rule.least || *value > most ||
          (rule.takes == Takes::kWholeNumber && *value != std::floor(*value))) {
        return Refusal(rule, output, given);
      }
      // fps, loop and scale are cut to int only after the range check, so the value is already
      // whole.
      if (rule.name == "fps") settings.timing.fps = static_cast<int>(*value);
      if (rule.name == "speed") settings.timing.speed = *value;
      if (rule.name == "first-hold") settings.first_hold_s = *value;
      if (rule.name == "hold") settings.hold_s = *value;
      if (rule.name == "loop") settings.loop = static_cast<int>(*value);
      if (rule.name == "duration") settings.duration_s = *value;
      if (rule.name == "scale") settings.scale = static_cast<int>(*value);
      return std::nullopt;
    }
    case Takes::kWord:
      for (size_t k = 0; k < rule.words.size(); ++k) {
        if (given.type != GivenOption::Type::kText || given.text != rule.words[k]) continue;
        // The word's place in rule.words is stored as the enum value or frame number, so the
        // words' order must follow the enum's.
        if (rule.name == "every") settings.timing.every = static_cast<Every>(k);
        if (rule.name == "look") settings.look = static_cast<look::Look>(k);
        if (rule.name == "frame") settings.frame = k;
        return std::nullopt;
      }
      return Refusal(rule, output, given);
    case Takes::kSize: {
      // A size must be text; a number or a switch gets scale 0 and is refused.
      const int scale = given.type == GivenOption::Type::kText ? SizeScaleOf(given.text) : 0;
      if (scale == 0) return Refusal(rule, output, given);
      settings.scale = scale;
      settings.aspect = true;
      settings.size_given = true;
      return std::nullopt;
    }
    case Takes::kSwitch:
      // A switch carries its value in its text, and only "true" turns it on.
      if (given.type != GivenOption::Type::kSwitch) return Refusal(rule, output, given);
      if (rule.name == "there-and-back") settings.there_and_back = given.text == "true";
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

tools::Outcome<RecordingSettings> CheckScriptOptions(Output output,
                                                     std::span<const GivenOption> given) {
  RecordingSettings settings;
  // Defaults first, so any option given afterwards overrides them; MP4 starts at its own scale.
  settings.timing.fps = DefaultFps(output);
  if (output == kMp4Output) settings.scale = kMp4SizeScale;
  // How many options set the size: size, raw, and scale with aspect (which go together).
  int sizes = 0;
  bool raw = false, aspect = false, scaled = false;
  for (const GivenOption& option : given) {
    const OptionRule* rule = nullptr;
    // Every rule is looked at, so the last with a matching name is used.
    for (const OptionRule& candidate : kOptionRules) {
      if (candidate.name == option.name) rule = &candidate;
    }
    if (rule == nullptr) {
      return tools::Failure{"no option " + Quoted(option.name) + " (" + OutputName(output) +
                            " takes " + OptionsOf(output) + ")"};
    }
    if ((rule->outputs & rule->in_page & output) == 0) {
      return tools::Failure{std::string(OutputName(output)) + " takes no " +
                            std::string(rule->name) + " option (it takes " + OptionsOf(output) +
                            ")"};
    }
    // The first refused value ends the check with that refusal.
    if (auto refused = Apply(*rule, output, option, settings)) return *refused;
    const bool on = option.text == "true";
    if (rule->name == "size") ++sizes;
    if (rule->name == "raw") raw = on;
    if (rule->name == "aspect") aspect = on;
    if (rule->name == "scale") scaled = true;
  }
  // A size option counts each time it is given, while raw and scale/aspect add at most one each:
  // size plus raw=true makes 2 and is refused, and raw=false counts nothing.
  sizes += raw + (scaled || aspect);
  if (sizes > 1) return tools::Failure{"size, raw and scale/aspect each set the size: give one"};
  // raw means scale 1 without aspect, whatever scale was stored before.
  if (raw) settings.scale = 1, settings.aspect = false;
  if (scaled || aspect) settings.aspect = aspect;
  // aspect alone gives scale 1, even over the MP4 default.
  if (aspect && !scaled) settings.scale = 1;
  // Checks only that a name appears, whatever its value.
  const auto given_named = [&](std::string_view name) {
    return std::any_of(given.begin(), given.end(),
                       [&](const GivenOption& option) { return option.name == name; });
  };
  if (given_named("speed") && given_named("duration")) {
    return tools::Failure{"speed and duration each set the pace: give one"};
  }
  // A nonzero frame needs a canvas: without size, FramedGeometry gets 0 and picks the largest
  // scale; with size, that scale must fit, so size 1280x960 in a 1080x1080 frame is refused
  // because 1280 is wider than 1080.
  if (settings.frame != 0) {
    if (raw || scaled || aspect) {
      return tools::Failure{
          "frame places the 4:3 picture on its canvas: give size, not raw, "
          "scale or aspect"};
    }
    if (!FramedGeometry(settings.frame, settings.size_given ? settings.scale : 0)) {
      const CanvasSize canvas = CanvasOfFrame(settings.frame);
      return tools::Failure{"size " + std::to_string(kWidth * settings.scale) + "x" +
                            std::to_string(vga::kSquarePixelHeight * settings.scale) +
                            " does not fit in the frame's " + std::to_string(canvas.width) + "x" +
                            std::to_string(canvas.height)};
    }
  }
  return settings;
}

}  // namespace record
