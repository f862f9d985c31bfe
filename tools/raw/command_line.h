// The converter's command line: a subcommand, its files and its options, in any order.
#pragma once

#include <string>
#include <vector>

#include "tools/raw/fit/screen_fit.h"
#include "tools/raw/quantise/quantizer.h"

namespace raw {

enum class Task { kHelp, kVersion, kPair, kSet, kToRaw, kToPng };

struct Command {
  Task task = Task::kHelp;
  std::vector<std::string> files;
  std::string out_folder = ".";  // pair and set
  std::string palette;           // a palette file or name; empty: one made for the images
  Fit fit = Fit::kCover;
  QuantizeOptions quantize;
  bool aspect = false;  // to-png only
};

// The command, or a ToolError saying what is wrong with the words.
Command ParseCommandLine(const std::vector<std::string>& words);

// What --help shows.
std::string Usage();

}  // namespace raw
