// The tools' command lines: a table of options, one row each, that both scans the words and
// writes the option lines of --help, so the two can never disagree.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/common/tool_error.h"

namespace tools {

struct Option {
  std::string_view names;  // every spelling, as help shows them: "-o" or "-h, --help"
  // What the option takes, as help shows it ("N", "DIR"); empty: none. A value that starts
  // with "[=" may be left out, and is given only after "=" ("--dither" or "--dither=ordered").
  std::string_view value;
  std::string help;                                     // what it does, and its default
  std::function<void(const std::string& value)> apply;  // value is empty for an option without one
};

// Scans the words after the program's name (or its subcommand). An option's value is the next
// word, or follows "=" in a long option ("--fps=25"); a value that may be left out only follows
// "=". "--" ends the options. Every other word is an operand, "-" alone and words such as "-8" (a
// digit after the dash) included; operands are returned in order. An unknown option, a missing
// value, or a value for an option that takes none is a ToolError; unknown_context follows the
// option in its message (" for to-png").
std::vector<std::string> ScanOptions(std::span<const std::string> words,
                                     std::span<const Option> table,
                                     std::string_view unknown_context = "");

// The table as --help shows it: names and value, then what the option does, in two columns.
std::string OptionHelp(std::span<const Option> table);

// Values, each checked, with a message that names the option and what it takes.
long WholeNumber(std::string_view option, const std::string& text, long low, long high);
double Number(std::string_view option, const std::string& text, double low, double high,
              std::string_view range_text);

template <typename T>
T Choice(std::string_view option, const std::string& text,
         std::initializer_list<std::pair<std::string_view, T>> choices) {
  std::string names;
  size_t n = 0;
  for (const auto& [name, value] : choices) {
    if (name == text) return value;
    names += n == 0 ? "" : n + 1 == choices.size() ? " or " : ", ";
    names += name;
    ++n;
  }
  throw ToolError(std::string(option) + " takes " + names + ", not " + pc::QuotedValue(text));
}

}  // namespace tools
