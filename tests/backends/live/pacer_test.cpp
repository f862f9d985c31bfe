// The pace: the speed setting, and when the emulated clock's moments are due in real time.
#include "backends/live/pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using pc::Pacer;
using namespace std::chrono_literals;

TEST(SpeedFromSetting, NumbersAboveZeroOrMaxElseTheOwnPace) {
  const struct {
    const char* setting;
    double speed;
  } cases[] = {
      {nullptr, 1.0}, {"", 1.0},    {"1", 1.0},   {"2", 2.0},   {"0.5", 0.5},
      {"max", 0.0},   {"0", 1.0},   {"-2", 1.0},  {"abc", 1.0}, {"2x", 1.0},
      {"1e7", 1.0},   {"nan", 1.0}, {"MAX", 1.0}, {" 2", 2.0},  {"1e6", 1e6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pacer::SpeedFromSetting(c.setting), c.speed) << (c.setting ? c.setting : "(unset)");
  }
}

TEST(DueTime, UnpacedIsNeverAhead) {
  Pacer pacer(0.0);
  EXPECT_LE(pacer.DueTime(5'000'000'000), Pacer::Clock::now());
}

TEST(DueTime, FollowsTheEmulatedClockScaledBySpeed) {
  Pacer pacer(2.0);
  const auto start = pacer.DueTime(0);
  EXPECT_EQ(pacer.DueTime(1'000'000'000) - start, 500ms);
  EXPECT_EQ(pacer.DueTime(4'000'000'000) - start, 2000ms);
}

TEST(DueTime, ALittleLagIsMadeUpALongOneIsNot) {
  Pacer pacer(1.0);
  const auto before = Pacer::Clock::now();
  const auto first = pacer.DueTime(50'000'000);
  // 50 ms behind: the moment stays due when it was, so the run catches up.
  EXPECT_EQ(pacer.DueTime(0), first - 50ms);
  // A second behind (a key wait, a stop): counting starts afresh from now.
  Pacer held(1.0);
  held.DueTime(1'000'000'000);
  EXPECT_GE(held.DueTime(0), before);
}

}  // namespace
