// Paces a run like the emulated PC: real time follows emulated time, scaled by a speed factor.
// Shared by every display that shows the run as it happens.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace host {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Where real time comes from: the steady clock, or a test's own.
  class Time {
   public:
    virtual ~Time() = default;
    virtual Clock::time_point Now() = 0;
  };

  // speed: 1 is the emulated machine's own pace, 2 twice as fast; 0 runs unpaced. Other speeds
  // are taken to the nearest end of the range (settings/speed.h).
  explicit Pacer(double speed, Time* time = nullptr);

  // The real time at which the run reaches emulated_ns; a display waits until then (a time already
  // past: no wait). Time the emulated clock does not count (a key wait, a hidden page, the process
  // stopped) is never made up for by running faster afterwards; time spent presenting frames, and
  // a wait that overran by up to kLongestLag (other work on a busy machine or page), is: the run
  // keeps its pace however slowly frames are shown.
  Clock::time_point DueTime(uint64_t emulated_ns);

  // The run was held up by what the emulated clock does not count (a key wait, a hidden page):
  // the next moment is due at once, and the run goes on at its pace from there.
  void HeldUp();

  // Whether a frame is due: at least one refresh interval (mode 13h refreshes 70 times a second)
  // since the last one was presented, and the run, once that frame is drawn at the cost of the
  // last one, not behind its time. Behind (after a slow frame), frames are dropped until it has
  // caught up; so is a frame that would make the moment after it late, which may be the final
  // screen's. Only after kLongestFrameGap without one is a frame drawn however late, so that a
  // run slower than its pace still shows itself.
  bool FrameDue();

  // A frame is being drawn that FrameDue did not ask for (a display drawing ahead of its time):
  // its cost counts as the frames' recent cost.
  void FrameBegins();

  // A frame has been presented. The time it took, when FrameDue asked for it, is made up for.
  void FramePresented();

  // What the last frame took to draw and present: a display that starts a frame this long before
  // its moment has it on the screen at that moment.
  Clock::duration FrameCost() const { return frame_cost_; }

  double speed() const { return speed_; }

 private:
  Clock::duration Scaled(uint64_t emulated_ns) const;

  double speed_;
  Time* time_;
  bool started_ = false;
  bool held_up_ = false;
  Clock::time_point origin_{};  // real time of emulated time 0, shifted forward after a hold-up
  Clock::time_point due_{};     // when the emulated time last asked for is due
  std::optional<Clock::time_point> frame_asked_;
  Clock::time_point last_frame_{};
  Clock::duration presenting_{};  // spent presenting since the run was last on time
  Clock::duration frame_cost_{};
};

inline constexpr std::chrono::nanoseconds kRefreshInterval{1'000'000'000 / 70};

// More lag than this, besides what presenting cost, is a stall (a suspended machine) rather than
// slow frames: the pacer counts afresh from then. Far above the quarter of a second a busy page's
// frame may take, far below any stall a person notices.
inline constexpr std::chrono::milliseconds kLongestLag{1000};

// The longest the screen goes without a frame while the run is behind: twice the quarter of a
// second a busy page's frame may take.
inline constexpr std::chrono::milliseconds kLongestFrameGap{500};

}  // namespace host
