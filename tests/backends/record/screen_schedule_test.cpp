// When screens show in an animation with a shortest frame: rounding from the start, repeats
// lengthening the screen shown, and screens too soon after the one before giving way.
#include "backends/record/screen_schedule.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace record_test {
namespace {

using record::Frame;
using record::ScreenSchedule;

// (screen, start, duration) in milliseconds, the screen by its fill.
using Shown = std::tuple<int, int64_t, int64_t>;

struct ScheduleCase {
  std::string name;
  std::vector<std::pair<int, int64_t>> screens;  // fill, time in microseconds
  std::vector<Shown> shown;
};

class Schedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, MillisecondsWithElevenAtLeast) {
  std::vector<Shown> shown;
  ScreenSchedule schedule(1000, 11, [&](const Frame& frame, int64_t start, int64_t duration) {
    shown.emplace_back(frame.pixels[0], start, duration);
  });
  Frame frame{};
  for (const auto& [fill, time_us] : GetParam().screens) {
    frame.pixels.fill(static_cast<uint8_t>(fill));
    schedule.Add(frame, time_us * 1000);
  }
  EXPECT_TRUE(schedule.Finish(500));
  EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Schedule,
    testing::Values(
        // 70 a second: starts at 14.3 and 28.6 ms, rounded from the start each.
        ScheduleCase{"SeventyAFrameRoundedFromTheStart",
                     {{1, 0}, {2, 14286}, {3, 28571}},
                     {{1, 0, 14}, {2, 14, 15}, {3, 29, 500}}},
        // The same screen again takes no frame of its own.
        ScheduleCase{"RepeatsLengthenTheScreen",
                     {{1, 0}, {1, 20000}, {2, 40000}},
                     {{1, 0, 40}, {2, 40, 500}}},
        // Screens 3 ms apart: each waiting to be shown gives way to the next, until one comes
        // 11 ms after the time the waiting one would start; the screen then shown starts early
        // (at 11 ms, not 15), never late.
        ScheduleCase{"TooSoonGivesWay",
                     {{1, 0}, {2, 3000}, {3, 6000}, {4, 9000}, {5, 12000}, {6, 15000}},
                     {{1, 0, 11}, {6, 11, 500}}},
        ScheduleCase{"TheNextAfterElevenMilliseconds",
                     {{1, 0}, {2, 3000}, {3, 6000}, {4, 22000}},
                     {{1, 0, 11}, {3, 11, 11}, {4, 22, 500}}},
        // A screen that goes back to the one shown before anything else was: nothing shown.
        ScheduleCase{"BackToTheScreenShown",
                     {{1, 0}, {2, 3000}, {1, 6000}, {3, 30000}},
                     {{1, 0, 30}, {3, 30, 500}}}),
    [](const testing::TestParamInfo<ScheduleCase>& info) { return info.param.name; });

TEST(Schedule, NoScreenShowsNothing) {
  int shown = 0;
  ScreenSchedule schedule(1000, 11, [&](const Frame&, int64_t, int64_t) { ++shown; });
  EXPECT_FALSE(schedule.Finish(500));
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace record_test
