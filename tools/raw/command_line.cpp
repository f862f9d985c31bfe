#include "tools/raw/command_line.h"

#include <map>

#include "tools/raw/tool_error.h"

namespace raw {

const char kUsage[] =
    "usage: bandsweep-raw pair FIRST SECOND [-o DIR] [--fit MODE] [--order ORDER] [--dither]\n"
    "       bandsweep-raw to-raw IMAGE OUT.raw [--fit MODE] [--order ORDER] [--dither]\n"
    "       bandsweep-raw to-png IN.raw OUT.png [--aspect]\n"
    "\n"
    "pair     two images to DIR/pic1.raw and DIR/pic2.raw with one shared palette\n"
    "to-raw   one image to a RAW picture with its own palette\n"
    "to-png   a RAW picture to an indexed PNG (--aspect: 320 x 240 truecolour, as a 4:3\n"
    "         monitor shows it)\n"
    "\n"
    "--fit cover|contain|stretch  fill the 4:3 screen and crop (default), show all with bars,\n"
    "                             or stretch the whole image over the screen\n"
    "--order luma|none            palette from dark to light (default), or as quantised\n"
    "--dither                     error-diffusion dithering (off by default)\n"
    "-o DIR                       where pair writes (default: the current folder)\n";

namespace {

struct TaskRule {
  Task task;
  size_t files;
  const char* what;  // the files it needs, for the message when they are not all there
};

const std::map<std::string, TaskRule>& Tasks() {
  static const std::map<std::string, TaskRule> tasks = {
      {"pair", {Task::kPair, 2, "two images, FIRST and SECOND"}},
      {"to-raw", {Task::kToRaw, 2, "an image and the RAW file to write"}},
      {"to-png", {Task::kToPng, 2, "a RAW file and the PNG file to write"}},
  };
  return tasks;
}

Fit ParseFit(const std::string& value) {
  if (value == "cover") return Fit::kCover;
  if (value == "contain") return Fit::kContain;
  if (value == "stretch") return Fit::kStretch;
  throw ToolError("--fit takes cover, contain or stretch, not '" + value + "'");
}

PaletteOrder ParseOrder(const std::string& value) {
  if (value == "luma") return PaletteOrder::kLuma;
  if (value == "none") return PaletteOrder::kNone;
  throw ToolError("--order takes luma or none, not '" + value + "'");
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& words) {
  Command command;
  if (words.empty()) throw ToolError("no subcommand given; try bandsweep-raw --help");
  if (words[0] == "--help" || words[0] == "-h") return command;
  const auto rule = Tasks().find(words[0]);
  if (rule == Tasks().end()) {
    throw ToolError("unknown subcommand '" + words[0] + "'; try bandsweep-raw --help");
  }
  command.task = rule->second.task;
  const bool converts = command.task != Task::kToPng;

  bool only_files = false;  // after "--", every word is a file
  for (size_t i = 1; i < words.size(); ++i) {
    std::string word = words[i];
    if (only_files || word.size() < 2 || word[0] != '-') {
      command.files.push_back(word);
      continue;
    }
    if (word == "--") {
      only_files = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      command.task = Task::kHelp;
      return command;
    }
    // Options with a value take it as the next word or after "=".
    std::string value;
    bool has_value = false;
    if (const size_t equals = word.find('='); word.starts_with("--") && equals != word.npos) {
      value = word.substr(equals + 1);
      word.resize(equals);
      has_value = true;
    }
    const bool wants_value = word == "--fit" || word == "--order" || word == "-o";
    if (wants_value && !has_value) {
      if (i + 1 >= words.size()) throw ToolError(word + " needs a value");
      value = words[++i];
    } else if (!wants_value && has_value) {
      throw ToolError(word + " takes no value");
    }

    const bool allowed =
        (word == "-o" && command.task == Task::kPair) ||
        ((word == "--fit" || word == "--order" || word == "--dither") && converts) ||
        (word == "--aspect" && command.task == Task::kToPng);
    if (!allowed) throw ToolError("unknown option '" + word + "' for " + words[0]);
    if (word == "-o") {
      if (value.empty()) throw ToolError("-o needs a folder name");
      command.out_folder = value;
    } else if (word == "--fit") {
      command.fit = ParseFit(value);
    } else if (word == "--order") {
      command.quantize.order = ParseOrder(value);
    } else if (word == "--dither") {
      command.quantize.dither = true;
    } else {
      command.aspect = true;
    }
  }
  if (command.files.size() != rule->second.files) {
    throw ToolError(words[0] + " needs " + rule->second.what + ", got " +
                    std::to_string(command.files.size()) + " file name" +
                    (command.files.size() == 1 ? "" : "s"));
  }
  return command;
}

}  // namespace raw
