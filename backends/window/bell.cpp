#include "backends/window/bell.h"

#include <chrono>
#include <thread>

#include "backends/window/quiet_stderr.h"
#include "backends/window/sdl_library.h"

namespace host {
namespace {

constexpr int kSampleRate = 48000;

SDL_AudioDeviceID OpenQuietly(int& sample_rate) {
  // Without a sound card the audio libraries complain; the bell is silent then, and says nothing.
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  SDL_AudioSpec got{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  sample_rate = got.freq;
  return device;
}

}  // namespace

void SdlBell::Ring(int count) {
  if (!tried_) {
    tried_ = true;
    device_ = OpenQuietly(sample_rate_);
  }
  if (device_ == 0) return;
  const std::vector<int16_t> samples = pc::BellSamples(count, sample_rate_);
  SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof samples[0]));
  SDL_PauseAudioDevice(device_, 0);
}

SdlBell::~SdlBell() {
  if (device_ == 0) return;
  // On the PC the bells had sounded before the program went on; here they play on their own, and
  // the program waits for them only as it ends.
  const auto queued_ms = SDL_GetQueuedAudioSize(device_) / sizeof(int16_t) * 1000 / sample_rate_;
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(queued_ms + 200);
  while (SDL_GetQueuedAudioSize(device_) > 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  SDL_CloseAudioDevice(device_);
  // SDL's audio stays initialised until the process ends, as its video does.
}

}  // namespace host
