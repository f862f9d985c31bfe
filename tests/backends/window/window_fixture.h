// What the window display's tests share: a fixture with the emulated PC at power-on and two random
// pictures in a fresh current folder, a display that notes when the passes end, and SDL key
// events as a desktop sends them. The tests skip themselves where no window can be opened;
// scripts/test runs them under Xvfb.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backends/window/window_display.h"
#include "machine/back_end.h"
#include "machine/machine.h"
#include "machine/vga.h"
#include "posix/folder_files.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"
#include "transition/driver.h"

namespace window_testing {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Passes every call on to a display and notes the real time at which the passes end.
class Watcher : public pc::Display {
 public:
  explicit Watcher(pc::Display& inner) : inner_(inner) {}
  void ModeSet(uint8_t mode, vga::ScreenSource& screen) override { inner_.ModeSet(mode, screen); }
  void Progress(const pc::Moment& moment, vga::ScreenSource& screen) override {
    const auto before = Clock::now();
    inner_.Progress(moment, screen);
    longest_step_ = std::max(longest_step_, Clock::now() - before);
    if (moment.kind == pc::Moment::kPassEnds) {
      if (!first_pass_end_) first_pass_end_ = Clock::now();
      last_pass_end_ = Clock::now();
    }
    if (on_progress) on_progress(moment);
  }
  void Bells(int count, bool heard) override { inner_.Bells(count, heard); }
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys, vga::ScreenSource& screen) override {
    return inner_.WaitKeys(console, keys, screen);
  }

  // From the end of the first pass to the end of the last: by then the pace has settled after
  // the window opened.
  double SecondsAfterFirstPass() const {
    return std::chrono::duration<double>(*last_pass_end_ - *first_pass_end_).count();
  }
  // The longest the display took over one step: a frame that was slow to present, which the
  // run then makes up for by running ahead.
  double LongestStepSeconds() const { return std::chrono::duration<double>(longest_step_).count(); }
  std::function<void(const pc::Moment&)> on_progress;

 private:
  Clock::duration longest_step_{};
  pc::Display& inner_;
  std::optional<Clock::time_point> first_pass_end_;
  std::optional<Clock::time_point> last_pass_end_;
};

inline void RunBandsweep(const std::vector<std::string>& words) {
  std::vector<std::string> copy = words;
  copy.insert(copy.begin(), "bandsweep");
  std::vector<char*> argv;
  for (auto& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix::FolderFiles files;  // the test's folder, made the current one
  pc::UseFiles(files);
  RunProgram(static_cast<int>(copy.size()), argv.data());
}

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

inline SDL_Event KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  event.key.keysym.mod = mod;
  return event;
}

inline SDL_Event Text(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  SDL_strlcpy(event.text.text, text, sizeof event.text.text);
  return event;
}

// Shift+1 as a desktop delivers it, key press and text: "!" marks the end of a test's keys.
inline void PushEndMark() {
  SDL_Event events[] = {KeyDown(SDLK_1, KMOD_LSHIFT), Text("!")};
  for (auto& event : events) SDL_PushEvent(&event);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The display itself says whether a window can be opened here.
    testing_support::ScriptedConsole probe;
    if (!host::WindowDisplay::Open(probe, 0.0)) {
      GTEST_SKIP() << "no desktop to open a window on here; scripts/test runs these tests under "
                      "Xvfb";
    }
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    video_ = true;
    // The emulated PC as at power-on: a test before this one in the process may have changed its
    // colour table, graphics memory or key buffer, and the displays show the adapter as it is.
    pc::ResetMachine();
    // A key wait that never ends fails the test instead of holding up the whole suite.
    alarm(120);
    // Two pictures of random pixels with different random palettes.
    std::mt19937 random(1996);
    for (auto* picture : {&palette1_, &palette2_, &pixels1_, &pixels2_}) {
      picture->resize(picture == &palette1_ || picture == &palette2_ ? 768 : 64000);
      for (auto& byte : *picture) byte = static_cast<uint8_t>(random());
    }
    folder_.Write("pic1.raw", testing_support::RawPicture(palette1_, pixels1_));
    folder_.Write("pic2.raw", testing_support::RawPicture(palette2_, pixels2_));
    previous_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }

  void TearDown() override {
    if (!previous_folder_.empty()) std::filesystem::current_path(previous_folder_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    alarm(0);
  }

  // The colour the first picture's palette gives an index, as the window shows it.
  uint32_t FirstPictureColour(uint8_t index) const {
    uint32_t argb = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      argb |= uint32_t{vga::Expand6To8(palette1_[index * 3 + c] >> 2)} << (16 - 8 * c);
    }
    return argb;
  }

  testing_support::TempFolder folder_;
  std::filesystem::path previous_folder_;
  Bytes palette1_, palette2_, pixels1_, pixels2_;
  bool video_ = false;
};

}  // namespace window_testing
