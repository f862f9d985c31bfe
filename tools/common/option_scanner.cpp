/*
 * Matches command-line words against a table of Option rows and turns the same table into --help
 * text. ScanOptions makes one pass, keeping operands in order and calling each matched row's apply
 * with its value as soon as it is read. OptionHelp pads all labels to one column and wraps the
 * help beside them.
 */
#include "tools/common/option_scanner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tools {
namespace {

constexpr size_t kHelpWidth = 79;

// Whether word is one of the row's spellings.
bool Names(const Option& option, std::string_view word) {
  std::string_view names = option.names;
  while (!names.empty()) {
    // For "-h, --help" the word is checked against "-h", then "--help"; without a comma the rest
    // is taken whole and the loop ends.
    const size_t comma = names.find(", ");
    if (names.substr(0, comma) == word) return true;
    names = comma == std::string_view::npos ? "" : names.substr(comma + 2);
  }
  return false;
}

bool IsOperand(const std::string& word) {
  // Empty words, one-character words such as "-", and a dash before a digit such as "-8" are
  // operands.
  return word.size() < 2 || word[0] != '-' || std::isdigit(static_cast<unsigned char>(word[1]));
}

std::vector<std::string> Wrapped(std::string_view text, size_t width) {
  std::vector<std::string> lines(1);
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    // A line breaks only after it holds a word, so an overlong word stands alone on its line.
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
  }
  return lines;
}

bool OptionalValue(const Option& option) { return option.value.starts_with("[="); }

}  // namespace

std::vector<std::string> ScanOptions(std::span<const std::string> words,
                                     std::span<const Option> table,
                                     std::string_view unknown_context) {
  std::vector<std::string> operands;
  for (size_t n = 0; n < words.size(); ++n) {
    const std::string& word = words[n];
    if (IsOperand(word)) {
      operands.push_back(word);
      continue;
    }
    if (word == "--") {
      operands.insert(operands.end(), words.begin() + static_cast<std::ptrdiff_t>(n) + 1,
                      words.end());
      break;
    }
    // Only long options split at "=": "-o=x" is looked up whole.
    const size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const auto option =
        std::find_if(table.begin(), table.end(), [&](const Option& o) { return Names(o, name); });
    if (option == table.end()) {
      throw ToolError("unknown option " + pc::QuotedValue(name) + std::string(unknown_context) +
                      " (see --help)");
    }
    std::string value;
    if (equals != std::string::npos) {
      if (option->value.empty()) throw ToolError(name + " takes no value");
      value = word.substr(equals + 1);
    } else if (!option->value.empty() && !OptionalValue(*option)) {
      if (n + 1 >= words.size()) throw ToolError(name + " needs a value");
      // The next word is taken even if it starts with a dash: "-o -x" gives -o the value "-x".
      value = words[++n];
    }
    option->apply(value);
  }
  return operands;
}

std::string OptionHelp(std::span<const Option> table) {
  auto label = [](const Option& option) {
    return std::string(option.names) + (option.value.empty() || OptionalValue(option) ? "" : " ") +
           std::string(option.value);
  };
  size_t column = 0;
  // Longest label plus a two-space gap: labels of 7 and 10 characters give column 12.
  for (const Option& option : table) column = std::max(column, label(option).size() + 2);
  std::string help;
  for (const Option& option : table) {
    std::string line = label(option);
    for (const std::string& part : Wrapped(option.help, kHelpWidth - column)) {
      // Pads the label out to the column on the first line; later lines are padding alone, so
      // wrapped text lines up.
      line.resize(column, ' ');
      help += line + part + "\n";
      line.clear();
    }
  }
  return help;
}

long WholeNumber(std::string_view option, const std::string& text, long low, long high) {
  char* end = nullptr;
  // strtol leaves errno alone on success, so it is cleared to tell overflow (ERANGE) apart.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    throw ToolError(std::string(option) + " takes a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high) + ", not " + pc::QuotedValue(text));
  }
  return value;
}

double Number(std::string_view option, const std::string& text, double low, double high,
              std::string_view range_text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan" and gives infinity on overflow; isfinite turns those away.
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < low || value > high) {
    throw ToolError(std::string(option) + " takes a number " + std::string(range_text) + ", not " +
                    pc::QuotedValue(text));
  }
  return value;
}

}  // namespace tools
