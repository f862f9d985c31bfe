// The window display paces the run like the emulated PC, scaled by the speed setting.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "machine/emulated_cost.h"
#include "machine/machine.h"
#include "settings/speed.h"
#include "tests/backends/window/window_fixture.h"

namespace {

using namespace window_testing;
using testing_support::ScriptedConsole;

struct PaceCase {
  const char* name;
  const char* width;
  const char* speed;
  int passes;
  double speed_factor;
  int window_width = 0;  // the window made this wide (4:3) as the passes begin; 0: as it opened
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class WindowPace : public WindowTest, public ::testing::WithParamInterface<PaceCase> {};

// The passes take as long as the emulated PC took, divided by the speed setting: so the time
// grows with the number of passes and shrinks with the speed. A window so large that each frame
// is slow to draw shows fewer frames, at the same pace.
TEST_P(WindowPace, PassesTakeTheEmulatedTimeOverTheSpeed) {
  const PaceCase& pace = GetParam();
  ScriptedConsole console("xy");
  auto display = host::WindowDisplay::Open(console, settings::SpeedFromSetting(pace.speed));
  ASSERT_TRUE(display);
  Watcher watcher(*display);
  watcher.on_progress = [&](const pc::Moment& moment) {
    if (pace.window_width > 0 && moment.kind == pc::Moment::kPassBegins && moment.value == 0) {
      SDL_SetWindowSize(display->window(), pace.window_width, pace.window_width * 3 / 4);
    }
  };
  pc::Install(console, watcher);
  RunBandsweep({pace.width});

  const uint64_t pass_ns = pc::PassCostNs();
  if (pace.passes == 16) {
    EXPECT_NEAR(16 * pass_ns / 1e9, 4.0, 0.25) << "a default run takes about 4 s";
  }
  const double emulated_s = (pace.passes - 1) * static_cast<double>(pass_ns) / 1e9;
  const double real_s = watcher.SecondsAfterFirstPass();
  if (pace.speed_factor == 0) {
    EXPECT_LT(real_s, 1.5) << "unpaced";
  } else {
    // A slow frame is made up for by running ahead (it may have held up the first pass's end);
    // nothing else makes the run faster.
    const double expected_s = emulated_s / pace.speed_factor;
    EXPECT_GT(real_s, 0.9 * expected_s - 0.05 - watcher.LongestStepSeconds());
    EXPECT_LT(real_s, 1.5 * expected_s + 0.15);
  }
}

INSTANTIATE_TEST_SUITE_P(WidthsAndSpeeds, WindowPace,
                         ::testing::Values(PaceCase{"Default_Speed4", "16", "4", 16, 4},
                                           PaceCase{"Width64_Speed4", "64", "4", 4, 4},
                                           PaceCase{"Default_Speed8", "16", "8", 16, 8},
                                           PaceCase{"Default_Unpaced", "16", "max", 16, 0},
                                           PaceCase{"LargeWindow", "16", "4", 16, 4, 5120}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
