/*
 * Turns the converter's words into a Command: the first word picks a subcommand from a fixed
 * table, and the rest are scanned against only the options that subcommand takes, each option's
 * setter writing straight into the Command being built. The file names left over are then counted
 * against the subcommand's rule. Usage draws the help text from the same option table, so the help
 * lists exactly the options the parser accepts.
 */
#include "tools/raw/command_line.h"

#include <algorithm>
#include <map>
#include <span>

#include "tools/common/option_scanner.h"
#include "tools/common/tool_error.h"

namespace raw {
namespace {

struct TaskRule {
  Task task;
  size_t files;      // how many file names it takes
  bool or_more;      // or more than that
  const char* what;  // the files it needs, for the message when they are not all there
};

// Built once, on first use; a first word that is not one of these keys is an unknown subcommand.
const std::map<std::string, TaskRule>& Tasks() {
  static const std::map<std::string, TaskRule> tasks = {
      {"pair", {Task::kPair, 2, false, "two images, FIRST and SECOND"}},
      {"set", {Task::kSet, 2, true, "two images or more"}},
      {"to-raw", {Task::kToRaw, 2, false, "an image and the RAW file to write"}},
      {"to-png", {Task::kToPng, 2, false, "a RAW file and the PNG file to write"}},
  };
  return tasks;
}

// An option and the subcommands that take it.
struct Row {
  std::vector<Task> tasks;
  tools::Option option;
};

// The subcommands that make RAW pictures from images, which share the options for fitting and
// quantising.
const std::vector<Task> kConverting{Task::kPair, Task::kSet, Task::kToRaw};
const std::vector<Task> kAll{Task::kPair, Task::kSet, Task::kToRaw, Task::kToPng};

// Every setter captures c by reference, so the options are only usable while that Command lives;
// ParseCommandLine builds the table on the command it returns, Usage on a throwaway one for the
// texts alone.
std::vector<Row> OptionTable(Command& c) {
  return {
      {{Task::kPair, Task::kSet},
       {"-o", "DIR",
        "pair, set: the folder pic1.raw and pic2.raw, or the set's 01.raw, 02.raw, ..., go to, "
        "made with its parents when missing (default: the current folder)",
        [&](const std::string& v) {
          if (v.empty()) throw tools::ToolError("-o needs a folder name");
          c.out_folder = v;
        }}},
      {kConverting,
       {"--fit", "cover|contain|stretch",
        "pair, set, to-raw: how an image fills the 4:3 screen: cover (the default) fills it and "
        "crops "
        "the centre, contain shows the whole image with bars of the darkest colour, stretch "
        "spreads the whole image over the screen",
        [&](const std::string& v) {
          c.fit = tools::Choice<Fit>(
              "--fit", v,
              {{"cover", Fit::kCover}, {"contain", Fit::kContain}, {"stretch", Fit::kStretch}});
        }}},
      {kConverting,
       {"--order", "luma|none",
        "pair, set, to-raw: the palette from dark to light, so the bands reveal shadows first "
        "(luma, "
        "the default), or as the quantiser left it",
        [&](const std::string& v) {
          c.quantize.order = tools::Choice<PaletteOrder>(
              "--order", v, {{"luma", PaletteOrder::kLuma}, {"none", PaletteOrder::kNone}});
        }}},
      {kConverting,
       {"--dither", "[=diffusion|ordered]",
        "pair, set, to-raw: dithering, by error diffusion (diffusion, what --dither alone "
        "means) or by a Bayer matrix's regular pattern (ordered); off by default: it makes the "
        "bands look noisy",
        [&](const std::string& v) {
          // An empty value is taken as diffusion, which the help gives as the meaning of --dither
          // alone.
          c.quantize.dither = v.empty() ? Dither::kDiffusion
                                        : tools::Choice<Dither>("--dither", v,
                                                                {{"diffusion", Dither::kDiffusion},
                                                                 {"ordered", Dither::kOrdered}});
        }}},
      {kConverting,
       {"--palette", "FILE|vga",
        "pair, set, to-raw: a fixed palette rather than one made for the images: a GIMP .gpl, "
        "a JASC .pal or a .hex file (one RRGGBB a line) of at most 256 colours, or vga, the "
        "PC's default 256 colours (./vga for a file of that name)",
        [&](const std::string& v) {
          if (v.empty()) throw tools::ToolError("--palette needs a file name or vga");
          c.palette = v;
        }}},
      {{Task::kToPng},
       {"--aspect", "",
        "to-png: a 320x240 truecolour picture, the rows stretched as a 4:3 monitor shows them "
        "(default: the 320x200 indices as they are)",
        [&](const std::string&) { c.aspect = true; }}},
      {kAll,
       {"-h, --help", "", "show this help and exit",
        [&](const std::string&) { c.task = Task::kHelp; }}},
      {kAll,
       {"--version", "", "show the version and exit",
        [&](const std::string&) { c.task = Task::kVersion; }}},
  };
}

// Keeps the table's order, and leaves out every option the task does not take, so ScanOptions is
// given none of them.
std::vector<tools::Option> OptionsFor(const std::vector<Row>& rows, Task task) {
  std::vector<tools::Option> options;
  for (const Row& row : rows) {
    if (std::find(row.tasks.begin(), row.tasks.end(), task) != row.tasks.end()) {
      options.push_back(row.option);
    }
  }
  return options;
}

}  // namespace

// Each row's option appears once, whatever its subcommands; its help text names the subcommands
// that take it.
std::string Usage() {
  Command unused;
  std::vector<tools::Option> all;
  for (const Row& row : OptionTable(unused)) all.push_back(row.option);
  return "usage: bandsweep-raw pair FIRST SECOND [OPTION...]\n"
         "       bandsweep-raw set FIRST SECOND [MORE...] [OPTION...]\n"
         "       bandsweep-raw to-raw IMAGE OUT.raw [OPTION...]\n"
         "       bandsweep-raw to-png IN.raw OUT.png [--aspect]\n"
         "       bandsweep-raw --help | --version\n"
         "\n"
         "Makes RAW pictures for bandsweep from ordinary images, and PNGs from RAW\n"
         "pictures.\n"
         "\n"
         "pair     two images to DIR/pic1.raw (shown first) and DIR/pic2.raw (revealed),\n"
         "         with one palette for both\n"
         "set      two images or more to DIR/01.raw, DIR/02.raw, ... in the order given,\n"
         "         with one palette for all\n"
         "to-raw   one image to a RAW picture with a palette of its own\n"
         "to-png   a RAW picture to a PNG, the palette as the screen shows it\n"
         "\n" +
         tools::OptionHelp(all);
}

Command ParseCommandLine(const std::vector<std::string>& words) {
  Command command;
  if (words.empty()) throw tools::ToolError("no subcommand given; try bandsweep-raw --help");
  // The default Command already has task kHelp, so a leading --help or -h needs no further work.
  if (words[0] == "--help" || words[0] == "-h") return command;
  if (words[0] == "--version") {
    command.task = Task::kVersion;
    return command;
  }
  const auto rule = Tasks().find(words[0]);
  if (rule == Tasks().end()) {
    throw tools::ToolError("unknown subcommand " + pc::QuotedValue(words[0]) +
                           "; try bandsweep-raw --help");
  }
  command.task = rule->second.task;
  // Built on command itself, so the options scanned below set fields of the very Command returned.
  const std::vector<tools::Option> options = OptionsFor(OptionTable(command), command.task);
  // The words after the subcommand, options and file names mixed; " for pair" and the like is
  // passed to ScanOptions with them.
  command.files = tools::ScanOptions(std::span(words).subspan(1), options, " for " + words[0]);
  // -h or --version after a subcommand replaces the task, and the file count is not checked, so
  // "pair --help" works with no files; when both are given, whichever setter runs last decides.
  if (command.task == Task::kHelp || command.task == Task::kVersion) return command;
  const size_t given = command.files.size();
  // For example, set with one file gives 1 < 2 and throws "set needs two images or more, got 1
  // file name"; pair with three gives 3 > 2 without or_more and throws; set with five passes.
  if (given < rule->second.files || (given > rule->second.files && !rule->second.or_more)) {
    throw tools::ToolError(words[0] + " needs " + rule->second.what + ", got " +
                           std::to_string(command.files.size()) + " file name" +
                           (command.files.size() == 1 ? "" : "s"));
  }
  return command;
}

}  // namespace raw
