// The pace a run is shown at, as BANDSWEEP_SPEED and the recorder's --speed give it: 1 is the
// emulated PC's own, 2 twice as fast, 0 unpaced ("max").
#pragma once

#include <optional>
#include <string_view>

namespace settings {

// The speeds a run can be shown at: slower or faster makes nothing worth watching, and within
// them no scaled time comes near overflowing.
inline constexpr double kMinSpeed = 0.01;
inline constexpr double kMaxSpeed = 1000;
inline constexpr char kSpeedRangeText[] = "from 0.01 to 1000";

// A speed setting: a number in the range, or "max" (0: unpaced). Nothing for anything else.
std::optional<double> ParseSpeed(std::string_view text);

// A speed setting as ParseSpeed reads it; 1 when unset (nullptr) or not understood.
double SpeedFromSetting(const char* setting);

}  // namespace settings
