// The speed setting: numbers in the range and "max", and the emulated PC's own pace for anything
// else.
#include "settings/speed.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The setting arrives as a C string that may be null; unset, invalid or out-of-range text falls
// back to 1.0, "max" gives 0.0, and a leading space is accepted while "MAX" in capitals is not.
TEST(SpeedFromSetting, NumbersInTheRangeOrMaxElseTheOwnPace) {
  const struct {
    const char* setting;
    double speed;
  } cases[] = {
      {nullptr, 1.0}, {"", 1.0},   {"1", 1.0},   {"2", 2.0},     {"0.5", 0.5},   {"max", 0.0},
      {"0", 1.0},     {"-2", 1.0}, {"abc", 1.0}, {"2x", 1.0},    {"1e7", 1.0},   {"nan", 1.0},
      {"MAX", 1.0},   {" 2", 2.0}, {"1e6", 1.0}, {"1000", 1000}, {"0.01", 0.01}, {"1e-300", 1.0},
  };
  for (const auto& c : cases) {
    // Exact double comparison holds because each expected value is the same literal the text
    // spells.
    EXPECT_EQ(settings::SpeedFromSetting(c.setting), c.speed)
        << (c.setting ? c.setting : "(unset)");
  }
}

// ParseSpeed takes 0.01 to 1000 inclusive and "max" as 0.0, and returns nothing for anything else
// rather than a fallback pace.
TEST(ParseSpeed, TakesNumbersInTheRangeAndMax) {
  struct Case {
    std::string text;
    std::optional<double> speed;
  };
  for (const Case& c : std::vector<Case>{
           {"1", 1.0},
           {"0.5", 0.5},
           {"0.01", 0.01},
           {"1000", 1000.0},
           {"max", 0.0},
           {"0.009", std::nullopt},
           {"1001", std::nullopt},
           {"1e-300", std::nullopt},
           {"0", std::nullopt},
           {"-2", std::nullopt},
           {"nan", std::nullopt},
           {"inf", std::nullopt},
           {"2x", std::nullopt},
           {"Max", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(settings::ParseSpeed(c.text), c.speed) << c.text;
  }
}

}  // namespace
