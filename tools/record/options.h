// The recorder's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backends/record/recorder.h"
#include "settings/look.h"
#include "tools/record/frames/folder_sink.h"
#include "tools/record/geometry.h"
#include "tools/record/option_rules.h"

namespace record {

enum class OutputKind { kGif, kWebp, kMp4, kPng, kFolder, kUnknown };

// The shape of the whole output: the 4:3 picture alone, or on a black canvas at the size
// platforms take for that shape (CanvasOfFrame); in the order of the rule's words (kFrameWords).
enum class FrameShape { k4x3, k1x1, k9x16, k16x9 };

struct Options {
  std::string picture_folder = ".";
  bool folder_given = false;    // -C
  bool set = false;             // --set: picture_folder holds a set of pictures
  bool there_and_back = false;  // the last picture sweeps back to the first
  double duration_s = 0;        // --duration: how long each sweep takes; 0 when not given
  bool speed_given = false;
  std::string output;  // required
  Timing timing;
  bool fps_given = false;
  bool format_given = false;
  FrameFormat format = FrameFormat::kRaw;
  double first_hold_s = Rule("first-hold").fallback;  // the first picture, before the sweep
  double hold_s = Rule("hold").fallback;              // the final screen
  int loop = 0;
  int scale = 1;
  bool aspect = false;
  int size_scale = 0;  // --size: the width of a screen pixel at 4:3; 0 when not given
  bool raw = false;    // --raw: the screen's 320 x 200 pixels as stored
  look::Look look = look::Look::kSharp;
  FrameShape frame = FrameShape::k4x3;
  bool help = false;
  bool version = false;
  std::vector<std::string> words;  // the program's own command-line words, WIDTH
};

// Reads the words after the program's name. Throws ToolError.
Options ParseOptions(int argc, char** argv);

// What -o names: by its ending (.gif, .webp, .mp4, .png); a name with another ending is unknown,
// and one without is a folder to make. An existing folder is a folder of frames, unless its name
// ends as a file's: then it is refused with a ToolError.
OutputKind KindOfOutput(const std::string& output, bool is_folder);

// The checks that need the kind of output. Throws ToolError.
void CheckFitsOutput(const Options& options, OutputKind kind);

// The size the output is written at: the options', else the kind's own (4:3 for animations and
// the final PNG, the screen as stored for frames).
Geometry GeometryFor(const Options& options, OutputKind kind);

// The look the output is drawn with: the options', where the output can take it; GIF, WebP and
// RAW frames keep the exact screen.
look::Look LookFor(const Options& options, OutputKind kind);

// What to tell the user when the look asked for is not the one the output gets.
std::optional<std::string> LookNote(const Options& options, OutputKind kind);

// The frame timing for the kind: the options', with the kind's frame rate unless --fps is given.
Timing TimingFor(const Options& options, OutputKind kind);

// The pace at which a sweep of length takes seconds. Throws ToolError when that is beyond the
// speeds a run takes.
double SpeedForDuration(double seconds, const RunLength& length);

// What --help shows.
std::string Usage();

}  // namespace record
