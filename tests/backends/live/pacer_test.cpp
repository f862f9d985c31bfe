// The pace of a shown run, on a clock of the test's own: real time follows emulated time, slow
// frames are dropped rather than slowing the run, and a hold-up is not made up for.
#include "backends/live/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pc::Pacer;

class FakeTime final : public Pacer::Time {
 public:
  Pacer::Clock::time_point Now() override { return now_; }
  void SleepUntil(Pacer::Clock::time_point when) override { now_ = std::max(now_, when); }
  void Pass(Pacer::Clock::duration d) { now_ += d; }
  Pacer::Clock::duration Elapsed() const { return now_ - start_; }

 private:
  Pacer::Clock::time_point start_ = Pacer::Clock::time_point(1h);
  Pacer::Clock::time_point now_ = start_;
};

// A run of 4 emulated seconds in steps of 1.5 ms, as squares of the sweep come; each frame
// presented costs present_cost of real time, and hold_up passes once halfway.
struct PlayedRun {
  Pacer::Clock::duration elapsed;
  int frames;
};
PlayedRun PlayRun(double speed, Pacer::Clock::duration present_cost,
                  Pacer::Clock::duration hold_up = {}) {
  FakeTime time;
  Pacer pacer(speed, &time);
  constexpr uint64_t kStepNs = 1'500'000, kRunNs = 4'000'000'000;
  int frames = 0;
  for (uint64_t t = 0; t <= kRunNs; t += kStepNs) {
    if (t == kRunNs / 2 / kStepNs * kStepNs) time.Pass(hold_up);
    pacer.WaitFor(t);
    if (pacer.FrameDue()) {
      time.Pass(present_cost);
      pacer.FramePresented();
      ++frames;
    }
  }
  return {time.Elapsed(), frames};
}

TEST(Pacer, FollowsEmulatedTimeAtTheRefreshRate) {
  const PlayedRun run = PlayRun(1, 0ms);
  EXPECT_GE(run.elapsed, 4s - 2ms);
  EXPECT_LE(run.elapsed, 4s + 20ms);
  // A frame at the first step at least a refresh after the last: every 15 ms here.
  EXPECT_GE(run.frames, 4000 / 15 - 1);
  EXPECT_LE(run.frames, 4 * 70 + 1);
  EXPECT_NEAR(std::chrono::duration<double>(PlayRun(2, 0ms).elapsed).count(), 2.0, 0.02);
}

// A window so large that drawing one frame takes 300 ms: fewer frames, the same pace.
TEST(Pacer, SlowFramesAreDroppedAndTheRunKeepsItsPace) {
  for (const auto cost : {30ms, 300ms, 2000ms}) {
    const PlayedRun run = PlayRun(1, cost);
    EXPECT_LE(run.elapsed, 4s + cost + 20ms) << cost.count() << " ms a frame";
    EXPECT_GE(run.frames, 4s / (cost + 20ms)) << cost.count() << " ms a frame";
  }
}

// The process stopped for 5 s halfway: the rest of the run keeps its pace, not made faster.
TEST(Pacer, AHoldUpIsNotMadeUpFor) {
  const PlayedRun run = PlayRun(1, 1ms, 5s);
  EXPECT_GE(run.elapsed, 9s - 20ms);
  EXPECT_LE(run.elapsed, 9s + 20ms);
}

TEST(Pacer, SpeedsOutsideTheRangeAreTakenToItsEnds) {
  EXPECT_EQ(Pacer(1e-300).speed(), pc::kMinSpeed);
  EXPECT_EQ(Pacer(1e300).speed(), pc::kMaxSpeed);
  EXPECT_EQ(Pacer(0).speed(), 0);
}

// No emulated time, however far, makes the scaled time overflow: the wait stays in the future.
TEST(Pacer, NoEmulatedTimeOverflowsAtTheSlowestSpeed) {
  FakeTime time;
  Pacer pacer(pc::kMinSpeed, &time);
  pacer.WaitFor(0);
  pacer.WaitFor(std::numeric_limits<uint64_t>::max());
  EXPECT_GT(time.Elapsed(), 24h * 365 * 10);
}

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
    EXPECT_EQ(pc::ParseSpeed(c.text), c.speed) << c.text;
  }
}

}  // namespace
