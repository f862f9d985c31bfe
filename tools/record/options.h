// The recorder's command line.
#pragma once

#include <string>
#include <vector>

#include "tools/record/folder_sink.h"
#include "tools/record/recorder.h"

namespace record {

enum class OutputKind { kGif, kPng, kFolder };

struct Options {
  std::string picture_folder = ".";
  std::string output;  // required
  Timing timing;
  bool format_given = false;
  FrameFormat format = FrameFormat::kRaw;
  double hold_s = 2.0;
  int loop = 0;
  int scale = 1;
  bool aspect = false;
  bool help = false;
  std::vector<std::string> words;  // the program's own command-line words, WIDTH
};

inline constexpr int kMaxGifFps = 50;
inline constexpr int kMaxFps = 1000;

// Reads the words after the program's name. Throws ToolError.
Options ParseOptions(int argc, char** argv);

// What -o names: an existing folder, else by its ending (.gif, .png), else a folder that does
// not exist, which is an error the caller reports.
OutputKind KindOfOutput(const std::string& output, bool is_folder);

// The checks that need the kind of output. Throws ToolError.
void CheckFitsOutput(const Options& options, OutputKind kind);

extern const char kUsage[];

}  // namespace record
