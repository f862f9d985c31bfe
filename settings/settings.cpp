/*
 * Reads each setting from its environment variable. An unset, empty or unrecognised value keeps
 * the default, and only an unrecognised one is reported. Choice matches the value exactly against
 * a list of names and builds the "a, b or c" text for the report as it goes. Speed hands its value
 * to ParseSpeed. RunSettings runs Read on its first call only, so each setting is reported at most
 * once per process.
 */
#include "settings/settings.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/messages.h"
#include "settings/speed.h"

namespace settings {
namespace {

// The variable's value; nothing when it is unset or empty.
std::optional<std::string_view> Value(const char* variable) {
  const char* value = std::getenv(variable);
  // An empty value counts as unset, so it takes the default without a report.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

void NotUnderstood(const char* variable, std::string_view value, std::string_view expected,
                   std::string_view taken) {
  pc::Message(std::string(variable) + "=" + pc::QuotedValue(value) + " is not understood (" +
              std::string(expected) + "): using " + std::string(taken));
}

template <typename T>
T Choice(const char* variable, const std::vector<std::pair<std::string_view, T>>& choices) {
  const auto value = Value(variable);
  // The first entry is the default, so the list must not be empty.
  if (!value) return choices.front().second;
  std::string expected;
  for (size_t k = 0; k < choices.size(); ++k) {
    if (choices[k].first == *value) return choices[k].second;
    // The separator before each name is nothing before the first, " or " before the last and ", "
    // otherwise. Four choices give "auto, window, terminal or none"; the text is complete only
    // when nothing matched.
    expected += k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ";
    expected += choices[k].first;
  }
  NotUnderstood(variable, *value, expected, choices.front().first);
  return choices.front().second;
}

double Speed() {
  constexpr double kDefault = 1.0;
  const auto value = Value("BANDSWEEP_SPEED");
  if (!value) return kDefault;
  // "max" parses to an optional holding 0, which still counts as understood; only an empty
  // optional falls through to the report.
  if (const auto speed = ParseSpeed(*value)) return *speed;
  NotUnderstood("BANDSWEEP_SPEED", *value, std::string("a number ") + kSpeedRangeText + ", or max",
                "1");
  return kDefault;
}

Settings Read() {
  using Display = Settings::Display;
  using Drawing = Settings::TerminalDrawing;
  Settings settings;
  // The first choice of each is its default.
  settings.display = Choice<Display>("BANDSWEEP_DISPLAY", {{"auto", Display::kAuto},
                                                           {"window", Display::kWindow},
                                                           {"terminal", Display::kTerminal},
                                                           {"none", Display::kNone}});
  settings.speed = Speed();
  settings.terminal_drawing = Choice<Drawing>(
      "BANDSWEEP_TERMINAL",
      {{"auto", Drawing::kAuto}, {"blocks", Drawing::kBlocks}, {"sixel", Drawing::kSixel}});
  settings.look = Choice<look::Look>(
      "BANDSWEEP_LOOK", {look::kLookNames.begin(), look::kLookNames.end()});
  return settings;
}

}  // namespace

const Settings& RunSettings() {
  // A function-local static, so Read runs once, at the first call, and the language makes that one
  // initialisation safe across threads.
  static const Settings settings = Read();
  return settings;
}

}  // namespace settings
