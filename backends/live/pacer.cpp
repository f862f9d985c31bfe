#include "backends/live/pacer.h"

#include <cstdlib>
#include <string_view>
#include <thread>

namespace pc {
namespace {

// More lag than this means the run was held up, not slow: start counting afresh from now.
constexpr std::chrono::milliseconds kMaxLag{100};

}  // namespace

double Pacer::SpeedFromEnvironment() {
  const char* setting = std::getenv("BANDSWEEP_SPEED");
  if (setting == nullptr || *setting == '\0') return 1.0;
  if (std::string_view(setting) == "max") return 0.0;
  char* end = nullptr;
  const double speed = std::strtod(setting, &end);
  if (*end != '\0' || !(speed > 0.0) || speed > 1e6) return 1.0;
  return speed;
}

void Pacer::WaitFor(uint64_t emulated_ns) {
  if (speed_ <= 0.0) return;
  const auto now = Clock::now();
  const auto scaled = std::chrono::nanoseconds(
      static_cast<int64_t>(static_cast<double>(emulated_ns) / speed_));
  if (!started_) {
    started_ = true;
    origin_ = now - scaled;
    return;
  }
  const auto target = origin_ + scaled;
  if (now - target > kMaxLag) {
    origin_ = now - scaled;
  } else if (target > now) {
    std::this_thread::sleep_until(target);
  }
}

bool Pacer::FrameDue() const { return Clock::now() - last_frame_ >= kRefreshInterval; }

void Pacer::FramePresented() { last_frame_ = Clock::now(); }

}  // namespace pc
