/*
 * Turns a speed setting's text into a number. "max" gives 0; anything else goes through strtod on
 * a terminated copy and is accepted only when every character is read and the result is within the
 * range.
 */
#include "settings/speed.h"

#include <cstdlib>
#include <string>

namespace settings {

std::optional<double> ParseSpeed(std::string_view text) {
  if (text == "max") return 0.0;
  const std::string copy(text);
  char* end = nullptr;
  const double speed = std::strtod(copy.c_str(), &end);
  // The negated range test also rejects NaN, and "1e-300" fails because it is below kMinSpeed.
  if (copy.empty() || *end != '\0' || !(speed >= kMinSpeed && speed <= kMaxSpeed)) {
    return std::nullopt;
  }
  return speed;
}

double SpeedFromSetting(const char* setting) {
  return setting == nullptr ? 1.0 : ParseSpeed(setting).value_or(1.0);
}

}  // namespace settings
