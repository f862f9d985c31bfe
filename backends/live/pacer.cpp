/*
 * Turns emulated nanoseconds into real due times by dividing by the speed and adding an origin
 * fixed at the first DueTime. The origin moves up to the present after HeldUp, or when lag exceeds
 * kLongestLag plus the time spent presenting. FrameDue or FrameBegins, then FramePresented, time
 * each frame; that cost widens the lag allowed.
 */
#include "backends/live/pacer.h"

#include <algorithm>

#include "settings/speed.h"

namespace host {
namespace {

// Far beyond any run (about 30 years), far below what the clock can hold.
constexpr double kLongestScaledNs = 1e18;

class SteadyTime final : public Pacer::Time {
 public:
  Pacer::Clock::time_point Now() override { return Pacer::Clock::now(); }
};

SteadyTime steady_time;

}  // namespace

// Speed 0 or below means unpaced: DueTime then returns the epoch, so no display sleeps.
Pacer::Pacer(double speed, Time* time)
    : speed_(speed > 0.0 ? std::clamp(speed, settings::kMinSpeed, settings::kMaxSpeed) : 0.0),
      time_(time != nullptr ? time : &steady_time) {}

Pacer::Clock::duration Pacer::Scaled(uint64_t emulated_ns) const {
  // The cap keeps the int64 conversion from overflowing at low speeds or huge times.
  const double scaled = std::min(static_cast<double>(emulated_ns) / speed_, kLongestScaledNs);
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(static_cast<int64_t>(scaled)));
}

Pacer::Clock::time_point Pacer::DueTime(uint64_t emulated_ns) {
  if (speed_ <= 0.0) return {};
  const auto now = time_->Now();
  const auto scaled = Scaled(emulated_ns);
  if (!started_) {
    started_ = true;
    origin_ = now - scaled;
  }
  due_ = origin_ + scaled;
  // Example: 1.5 s late with 0.3 s spent presenting exceeds 1.3 s, so counting restarts now.
  if (held_up_ || now - due_ > kLongestLag + presenting_) {
    held_up_ = false;
    origin_ = now - scaled;
    due_ = now;
    presenting_ = {};
  } else if (due_ >= now) {
    presenting_ = {};  // on time again
  }
  return due_;
}

void Pacer::HeldUp() { held_up_ = started_; }

bool Pacer::FrameDue() {
  const auto now = time_->Now();
  const auto since_last = now - last_frame_;
  if (since_last < kRefreshInterval) return false;
  // A frame that would leave the run over a refresh behind is skipped until kLongestFrameGap
  // passes.
  if (started_ && now + frame_cost_ - due_ > kRefreshInterval && since_last < kLongestFrameGap) {
    return false;
  }
  frame_asked_ = now;
  return true;
}

void Pacer::FrameBegins() { frame_asked_ = time_->Now(); }

void Pacer::FramePresented() {
  last_frame_ = time_->Now();
  // Without a FrameDue or FrameBegins first, the last frame cost is kept.
  if (frame_asked_) {
    frame_cost_ = last_frame_ - *frame_asked_;
    presenting_ += frame_cost_;
  }
  frame_asked_.reset();
}

}  // namespace host
