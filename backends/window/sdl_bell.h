// The bell as the PC speaker rang it: a square wave of about 900 Hz for about a third of a second,
// one bell after the other.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace pc {

// The speaker's tone: the timer's 1,193,182 Hz divided by the divisor the PC's bell used.
inline constexpr double kBellHz = 1193182.0 / 1331;
// Each bell: the tone, then a moment of silence so that bells in a row are heard one by one.
inline constexpr int kBellToneMs = 300;
inline constexpr int kBellGapMs = 33;

// The samples (mono, signed 16-bit) of count bells one after the other at this sample rate.
std::vector<int16_t> BellSamples(int count, int sample_rate);

class SdlBell {
 public:
  SdlBell() = default;
  SdlBell(const SdlBell&) = delete;
  SdlBell& operator=(const SdlBell&) = delete;
  // Lets the bells already rung finish, then closes the audio device.
  ~SdlBell();

  // Starts count bells and returns at once. The audio device is opened on the first ring; where
  // there is none, nothing sounds.
  void Ring(int count);

 private:
  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  int sample_rate_ = 0;
};

}  // namespace pc
