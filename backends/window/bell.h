// The PC speaker's bells through the audio device.
#pragma once

#include <SDL.h>

#include "machine/speaker.h"

namespace host {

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

}  // namespace host
