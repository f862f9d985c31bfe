// Paces a run like the emulated PC: real time follows emulated time, scaled by a speed factor.
// Shared by every display that shows the run as it happens.
#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  // speed: 1 is the emulated machine's own pace, 2 twice as fast; 0 runs unpaced.
  explicit Pacer(double speed) : speed_(speed) {}

  // BANDSWEEP_SPEED: a positive number, or "max" for unpaced; 1 when unset or not understood.
  static double SpeedFromEnvironment();

  // Sleeps until real time has caught up with emulated_ns. Time the emulated clock does not count
  // (a key wait, the process stopped) is never made up for by running faster afterwards.
  void WaitFor(uint64_t emulated_ns);

  // Whether a frame is due: at least one refresh interval (mode 13h refreshes 70 times a second)
  // since the last one was presented.
  bool FrameDue() const;

  // The frame FrameDue asked for has been presented. The next one is due a refresh interval after
  // this, so however slowly a display presents, the run keeps time enough to hold its pace.
  void FramePresented();

  double speed() const { return speed_; }

 private:
  double speed_;
  bool started_ = false;
  Clock::time_point origin_{};  // real time of emulated time 0, shifted forward after any lag
  Clock::time_point last_frame_{};
};

inline constexpr std::chrono::nanoseconds kRefreshInterval{1'000'000'000 / 70};

}  // namespace pc
