// The pace: when the emulated clock's moments are due in real time; on a clock of the test's
// own, slow frames are dropped rather than slowing the run, and a hold-up is
// not made up for.
#include "backends/live/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

#include "settings/speed.h"

namespace {

using host::Pacer;
using namespace std::chrono_literals;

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

class FakeTime final : public Pacer::Time {
 public:
  Pacer::Clock::time_point Now() override { return now_; }
  void WaitUntil(Pacer::Clock::time_point when) { now_ = std::max(now_, when); }
  void Pass(Pacer::Clock::duration d) { now_ += d; }
  Pacer::Clock::duration Elapsed() const { return now_ - start_; }

 private:
  Pacer::Clock::time_point start_ = Pacer::Clock::time_point(1h);
  Pacer::Clock::time_point now_ = start_;
};

// A run of 4 emulated seconds in steps of 1.5 ms, as squares of the sweep come; each frame
// presented costs present_cost of real time, each wait for a moment ends overrun late (other
// work on a busy machine), and hold_up passes once halfway, told to the pacer when told_held_up.
struct PlayedRun {
  Pacer::Clock::duration elapsed;
  int frames;
};
PlayedRun PlayRun(double speed, Pacer::Clock::duration present_cost,
                  Pacer::Clock::duration hold_up = {}, Pacer::Clock::duration overrun = {},
                  bool told_held_up = false) {
  FakeTime time;
  Pacer pacer(speed, &time);
  constexpr uint64_t kStepNs = 1'500'000, kRunNs = 4'000'000'000;
  int frames = 0;
  for (uint64_t t = 0; t <= kRunNs; t += kStepNs) {
    if (t == kRunNs / 2 / kStepNs * kStepNs) {
      time.Pass(hold_up);
      if (told_held_up) pacer.HeldUp();
    }
    // As the live display does: a frame drawn the last frame's cost ahead of its moment.
    const auto due = pacer.DueTime(t);
    if (due - pacer.FrameCost() > time.Now()) {
      time.WaitUntil(due - pacer.FrameCost());
      time.Pass(overrun);
    }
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

// Other work makes every frame take up to a quarter of a second (a busy page, a slow phone): the
// final screen is still on time, within 5% of the run (a frame late would be 6%).
TEST(Pacer, SlowFramesDoNotMakeTheFinalScreenLate) {
  for (const auto cost : {50ms, 150ms, 250ms}) {
    const PlayedRun run = PlayRun(1, cost);
    EXPECT_LE(run.elapsed, 4s * 1.05) << cost.count() << " ms a frame";
    EXPECT_GE(run.frames, 4s / (2 * cost)) << cost.count() << " ms a frame";
  }
}

// The process stopped for 5 s halfway: the rest of the run keeps its pace, not made faster.
TEST(Pacer, AHoldUpIsNotMadeUpFor) {
  const PlayedRun run = PlayRun(1, 1ms, 5s);
  EXPECT_GE(run.elapsed, 9s - 20ms);
  EXPECT_LE(run.elapsed, 9s + 20ms);
}

// Other work makes every wait end up to a quarter of a second late: the run catches up, and ends
// late by no more than the last wait's overrun.
TEST(Pacer, WaitsOverrunByOtherWorkAreCaughtUp) {
  for (const auto overrun : {50ms, 150ms, 250ms}) {
    const PlayedRun run = PlayRun(1, 1ms, {}, overrun);
    EXPECT_GE(run.elapsed, 4s) << overrun.count() << " ms late";
    EXPECT_LE(run.elapsed, 4s + overrun + 20ms) << overrun.count() << " ms late";
  }
}

// A key wait or a hidden page, however short, is not made up for once the display says so.
TEST(Pacer, AHoldUpToldIsNotMadeUpFor) {
  for (const auto hold_up : {300ms, 900ms}) {
    const PlayedRun run = PlayRun(1, 1ms, hold_up, {}, true);
    EXPECT_GE(run.elapsed, 4s + hold_up - 20ms) << hold_up.count() << " ms";
    EXPECT_LE(run.elapsed, 4s + hold_up + 20ms) << hold_up.count() << " ms";
  }
}

TEST(Pacer, SpeedsOutsideTheRangeAreTakenToItsEnds) {
  EXPECT_EQ(Pacer(1e-300).speed(), settings::kMinSpeed);
  EXPECT_EQ(Pacer(1e300).speed(), settings::kMaxSpeed);
  EXPECT_EQ(Pacer(0).speed(), 0);
}

// No emulated time, however far, makes the scaled time overflow: the wait stays in the future.
TEST(Pacer, NoEmulatedTimeOverflowsAtTheSlowestSpeed) {
  FakeTime time;
  Pacer pacer(settings::kMinSpeed, &time);
  time.WaitUntil(pacer.DueTime(0));
  time.WaitUntil(pacer.DueTime(std::numeric_limits<uint64_t>::max()));
  EXPECT_GT(time.Elapsed(), 24h * 365 * 10);
}

}  // namespace
