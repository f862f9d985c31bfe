// The window display in this process, on whatever desktop SDL reaches (Xvfb under scripts/test):
// the window, its pixels, the pace, the keys and the key wait.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/live/pacer.h"
#include "backends/window/sdl_screen.h"
#include "backends/window/sdl_window.h"
#include "backends/window/sdl_window_display.h"
#include "machine/emulated_cost.h"
#include "machine/pc.h"
#include "tests/support/temp_folder.h"
#include "transition/driver.h"

// Last: the X headers' macros (None, Bool, Status) would clash with the others.
#include <SDL_syswm.h>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Keys for the key waits, one per wait, from a script; the input ends when the script does. Every
// call is seen by a hook first, which knows which wait it is.
class TestConsole : public pc::Console {
 public:
  explicit TestConsole(std::string script = "") : script_(script) {}

  void ClearScreen() override {}
  void WriteStdout(std::string_view) override {}
  bool StdoutIsTerminal() const override { return false; }
  bool WaitKeys(pc::KeyBuffer& keys, int) override {
    if (on_wait) on_wait();
    if (script_.empty()) return !input_ends;
    keys.push_back(static_cast<uint8_t>(script_[0]));
    script_.erase(0, 1);
    return true;
  }

  std::function<void()> on_wait;
  bool input_ends = true;

 private:
  std::string script_;
};

// Passes every call on to a display and notes the real time at which the passes end.
class Watcher : public pc::Display {
 public:
  explicit Watcher(pc::Display& inner) : inner_(inner) {}
  void ModeSet(uint8_t mode) override { inner_.ModeSet(mode); }
  void Progress(const pc::Moment& moment) override {
    const auto before = Clock::now();
    inner_.Progress(moment);
    longest_step_ = std::max(longest_step_, Clock::now() - before);
    if (moment.kind == pc::Moment::kPassEnds) {
      if (!first_pass_end_) first_pass_end_ = Clock::now();
      last_pass_end_ = Clock::now();
    }
    if (on_progress) on_progress(moment);
  }
  void Bells(int count) override { inner_.Bells(count); }
  bool WaitKeys(pc::Console& console, pc::KeyBuffer& keys) override {
    return inner_.WaitKeys(console, keys);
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

void RunBandsweep(const std::vector<std::string>& words) {
  std::vector<std::string> copy = words;
  copy.insert(copy.begin(), "bandsweep");
  std::vector<char*> argv;
  for (auto& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  RunProgram(static_cast<int>(copy.size()), argv.data());
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

SDL_Event KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event Text(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  SDL_strlcpy(event.text.text, text, sizeof event.text.text);
  return event;
}

// Shift+1 as a desktop delivers it, key press and text: "!" marks the end of a test's keys.
void PushEndMark() {
  SDL_Event events[] = {KeyDown(SDLK_1, KMOD_LSHIFT), Text("!")};
  for (auto& event : events) SDL_PushEvent(&event);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The display itself says whether a window can be opened here.
    TestConsole probe;
    if (!pc::SdlWindowDisplay::Open(probe, 0.0)) {
      GTEST_SKIP() << "no desktop to open a window on here; scripts/test runs these tests under "
                      "Xvfb";
    }
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    video_ = true;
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

TEST_F(WindowTest, OpensAt4By3AndEndsShowingTheSecondPictureInTheFirstPicturesColours) {
  TestConsole console("xy");
  auto display = pc::SdlWindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  int wait = 0;
  bool window_at_first_wait = true;
  int width = 0, height = 0;
  std::optional<pc::ScreenCapture> capture;
  console.on_wait = [&] {
    if (++wait == 1) window_at_first_wait = display->window() != nullptr;
    if (wait == 2 && display->window() != nullptr) {
      SDL_GetWindowSize(display->window(), &width, &height);
      capture = display->Capture();
    }
  };
  pc::Install(console, *display);
  RunBandsweep({"64"});

  EXPECT_FALSE(window_at_first_wait) << "the window opens with the graphics mode";
  EXPECT_EQ(display->window(), nullptr) << "the window closes with the text mode";
  ASSERT_TRUE(capture) << "no window at the final wait";
  EXPECT_NEAR(width * 3.0 / (height * 4.0), 1.0, 0.005) << width << " x " << height;
  ASSERT_FALSE(capture->pixels.empty()) << SDL_GetError();
  const SDL_Rect& picture = capture->picture;
  EXPECT_NEAR(picture.w * 3.0 / (picture.h * 4.0), 1.0, 0.005);
  // Every VGA pixel, looked at in its middle, in the colour the first palette gives its index in
  // the second picture.
  int wrong = 0;
  for (int y = 0; y < vga::kHeight; ++y) {
    for (int x = 0; x < vga::kWidth; ++x) {
      const int sx = picture.x + static_cast<int>((x + 0.5) * picture.w / vga::kWidth);
      const int sy = picture.y + static_cast<int>((y + 0.5) * picture.h / vga::kHeight);
      const uint32_t expected = FirstPictureColour(pixels2_[y * vga::kWidth + x]);
      if (capture->At(sx, sy) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << std::hex
                      << capture->At(sx, sy) << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(WindowTest, APresentSendsTheWindowSomethingOnlyWhenTheScreenChanged) {
  auto screen = pc::SdlScreen::Open("bandsweep test");
  ASSERT_TRUE(screen);
  std::memset(vga::memory, 3, vga::kScreenBytes);
  const auto present = [&] {
    screen->Present(vga::memory, vga::Colours(), vga::ColoursVersion());
    return screen->frames_shown();
  };
  EXPECT_EQ(present(), 1u) << "the first present shows the window";
  EXPECT_EQ(present(), 1u) << "nothing changed";
  vga::memory[12345] = 4;
  EXPECT_EQ(present(), 2u) << "a pixel changed";
  screen->Exposed();
  EXPECT_EQ(present(), 3u) << "the desktop lost the window's contents";
  EXPECT_EQ(present(), 3u);
  const auto capture = screen->Capture(vga::memory, vga::Colours(), vga::ColoursVersion());
  const auto& picture = capture.picture;
  // Pixel (185, 38) in the middle, in default colour 4.
  EXPECT_EQ(capture.At(picture.x + picture.w * 371 / 640, picture.y + picture.h * 77 / 400),
            0xFFAA0000u);
}

TEST_F(WindowTest, AColourTableChangeShowsAtOnceAndAnyWindowShapeIsLetterboxed) {
  TestConsole console;
  auto display = pc::SdlWindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  display->ModeSet(vga::kGraphicsMode);
  ASSERT_NE(display->window(), nullptr);
  std::memset(vga::memory, 7, vga::kScreenBytes);

  // A window much wider than 4:3: black bars left and right.
  SDL_SetWindowSize(display->window(), 900, 400);
  auto capture = display->Capture();
  for (int tries = 0; tries < 100 && capture->width != 900; ++tries) {
    SDL_PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    capture = display->Capture();
  }
  ASSERT_EQ(capture->width, 900);
  ASSERT_EQ(capture->height, 400);
  EXPECT_EQ(capture->picture.w, 533);
  EXPECT_EQ(capture->picture.x, 183);
  const auto grey = capture->At(450, 200);
  EXPECT_EQ(grey, 0xFFAAAAAAu) << std::hex << grey;  // the default colour 7
  EXPECT_EQ(capture->At(100, 200), 0xFF000000u);
  EXPECT_EQ(capture->At(800, 200), 0xFF000000u);

  pc::outportb(vga::kDacWriteIndexPort, 7);
  pc::outportb(vga::kDacDataPort, 63);
  pc::outportb(vga::kDacDataPort, 0);
  pc::outportb(vga::kDacDataPort, 0);
  EXPECT_EQ(display->Capture()->At(450, 200), 0xFFFF0000u);
  display->ModeSet(vga::kTextMode);
}

struct PaceCase {
  const char* name;
  const char* width;
  const char* speed;
  int passes;
  double speed_factor;
  int window_width = 0;  // the window made this wide (4:3) as the passes begin; 0: as it opened
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class WindowPace : public WindowTest, public ::testing::WithParamInterface<PaceCase> {};

// The passes take as long as the emulated PC took, divided by the speed setting: so the time
// grows with the number of passes and shrinks with the speed. A window so large that each frame
// is slow to draw shows fewer frames, at the same pace.
TEST_P(WindowPace, PassesTakeTheEmulatedTimeOverTheSpeed) {
  const PaceCase& pace = GetParam();
  TestConsole console("xy");
  auto display = pc::SdlWindowDisplay::Open(console, pc::Pacer::SpeedFromSetting(pace.speed));
  ASSERT_TRUE(display);
  Watcher watcher(*display);
  watcher.on_progress = [&](const pc::Moment& moment) {
    if (pace.window_width > 0 && moment.kind == pc::Moment::kPassBegins && moment.value == 0) {
      SDL_SetWindowSize(display->window(), pace.window_width, pace.window_width * 3 / 4);
    }
  };
  pc::Install(console, watcher);
  RunBandsweep({pace.width});

  const uint64_t pass_ns = pc::PassCostNs();
  if (pace.passes == 16) {
    EXPECT_NEAR(16 * pass_ns / 1e9, 4.0, 0.25) << "a default run takes about 4 s";
  }
  const double emulated_s = (pace.passes - 1) * static_cast<double>(pass_ns) / 1e9;
  const double real_s = watcher.SecondsAfterFirstPass();
  if (pace.speed_factor == 0) {
    EXPECT_LT(real_s, 1.5) << "unpaced";
  } else {
    // A slow frame is made up for by running ahead (it may have held up the first pass's end);
    // nothing else makes the run faster.
    const double expected_s = emulated_s / pace.speed_factor;
    EXPECT_GT(real_s, 0.9 * expected_s - 0.05 - watcher.LongestStepSeconds());
    EXPECT_LT(real_s, 1.5 * expected_s + 0.15);
  }
}

INSTANTIATE_TEST_SUITE_P(WidthsAndSpeeds, WindowPace,
                         ::testing::Values(PaceCase{"Default_Speed4", "16", "4", 16, 4},
                                           PaceCase{"Width64_Speed4", "64", "4", 4, 4},
                                           PaceCase{"Default_Speed8", "16", "8", 16, 8},
                                           PaceCase{"Default_Unpaced", "16", "max", 16, 0},
                                           PaceCase{"LargeWindow", "16", "4", 16, 4, 5120}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowKeysCase {
  const char* name;
  std::vector<SDL_Event> events;
  Bytes keys;
};
void PrintTo(const WindowKeysCase& c, std::ostream* os) { *os << c.name; }

class WindowKeyEvents : public WindowTest, public ::testing::WithParamInterface<WindowKeysCase> {};

TEST_P(WindowKeyEvents, ReachTheKeyboardBufferAsThePcsCodes) {
  TestConsole console;
  console.input_ends = false;  // the terminal stays quiet: only the window has keys
  auto display = pc::SdlWindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  display->ModeSet(vga::kGraphicsMode);
  ASSERT_NE(display->window(), nullptr);
  for (SDL_Event event : GetParam().events) SDL_PushEvent(&event);
  PushEndMark();

  pc::KeyBuffer keys;
  for (int waits = 0; waits < 10 && (keys.empty() || keys.back() != '!'); ++waits) {
    ASSERT_TRUE(display->WaitKeys(console, keys));
  }
  ASSERT_FALSE(keys.empty());
  ASSERT_EQ(keys.back(), '!');
  keys.pop_back();
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), GetParam().keys);
  display->ModeSet(vga::kTextMode);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, WindowKeyEvents,
    ::testing::Values(
        WindowKeysCase{"LetterByItsText", {KeyDown(SDLK_a), Text("a")}, {'a'}},
        WindowKeysCase{"Up", {KeyDown(SDLK_UP)}, {0, 0x48}},
        WindowKeysCase{"F12", {KeyDown(SDLK_F12)}, {0, 0x86}},
        WindowKeysCase{
            "AltLetterWithoutItsText", {KeyDown(SDLK_x, KMOD_LALT), Text("x")}, {0, 0x2D}},
        WindowKeysCase{"ModifierAlone", {KeyDown(SDLK_LSHIFT, KMOD_LSHIFT)}, {}},
        WindowKeysCase{"AltEnterIsTheWindowsOwn", {KeyDown(SDLK_RETURN, KMOD_LALT)}, {}},
        WindowKeysCase{"InOrder",
                       {KeyDown(SDLK_F1), KeyDown(SDLK_b), Text("b"), KeyDown(SDLK_ESCAPE)},
                       {0, 0x3B, 'b', 27}}),
    [](const auto& info) { return std::string(info.param.name); });

// Full screen and back, on a bare X server (no window manager, as under Xvfb): each time the
// picture fills the window as it now is, at 4:3, its corners in the screen's colours.
TEST_F(WindowTest, AltEnterTogglesFullScreen) {
  TestConsole console;
  console.input_ends = false;
  auto display = pc::SdlWindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  display->ModeSet(vga::kGraphicsMode);
  ASSERT_NE(display->window(), nullptr);
  std::memset(vga::memory, 7, vga::kScreenBytes);
  int windowed_width = 0, windowed_height = 0;
  SDL_GetWindowSize(display->window(), &windowed_width, &windowed_height);
  for (bool expect_full : {true, false, true, false}) {
    SDL_Event alt_enter = KeyDown(SDLK_RETURN, KMOD_LALT);
    SDL_PushEvent(&alt_enter);
    PushEndMark();
    pc::KeyBuffer keys;
    ASSERT_TRUE(display->WaitKeys(console, keys));
    EXPECT_EQ(Bytes(keys.begin(), keys.end()), Bytes{'!'});

    // The window takes its new size when the X server says so.
    for (int tries = 0; tries < 25; ++tries) {
      SDL_PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(display->window(), &width, &height);
    SDL_Rect desktop{};
    SDL_GetDisplayBounds(0, &desktop);
    EXPECT_EQ(width, expect_full ? desktop.w : windowed_width);
    EXPECT_EQ(height, expect_full ? desktop.h : windowed_height);
    const auto capture = display->Capture();
    ASSERT_TRUE(capture);
    ASSERT_FALSE(capture->pixels.empty()) << SDL_GetError();
    EXPECT_EQ(capture->width, width) << (expect_full ? "full screen" : "windowed");
    EXPECT_EQ(capture->height, height) << (expect_full ? "full screen" : "windowed");
    const SDL_Rect& p = capture->picture;
    EXPECT_EQ(p.w == capture->width || p.h == capture->height, true);
    EXPECT_NEAR(p.w * 3.0 / (p.h * 4.0), 1.0, 0.01);
    for (const auto& [x, y] : {std::pair{p.x + 2, p.y + 2}, {p.x + p.w - 3, p.y + p.h - 3}}) {
      EXPECT_EQ(capture->At(x, y), 0xFFAAAAAAu)
          << std::hex << capture->At(x, y) << std::dec << " at " << x << "," << y << " of "
          << capture->width << "x" << capture->height << (expect_full ? ", full screen" : "");
    }
  }
  display->ModeSet(vga::kTextMode);
}

// Any X client may make a window larger than any display: it is taken back to the largest size
// drawn to, so a frame's cost stays bounded.
TEST_F(WindowTest, AWindowResizedBeyondAnyDisplayIsTakenBack) {
  TestConsole console;
  console.input_ends = false;
  auto display = pc::SdlWindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  display->ModeSet(vga::kGraphicsMode);
  ASSERT_NE(display->window(), nullptr);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(display->window(), &info));
  if (info.subsystem != SDL_SYSWM_X11) GTEST_SKIP() << "resized through the X server";
  XResizeWindow(info.info.x11.display, info.info.x11.window, 30000, 30000);
  XFlush(info.info.x11.display);
  XWindowAttributes attributes{};
  for (int tries = 0; tries < 25; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PushEndMark();
    pc::KeyBuffer keys;
    ASSERT_TRUE(display->WaitKeys(console, keys));  // the window's events are taken here
    XSync(info.info.x11.display, False);
    XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
    if (attributes.width <= pc::SdlScreen::kMaxWidth) break;
  }
  EXPECT_LE(attributes.width, pc::SdlScreen::kMaxWidth);
  EXPECT_LE(attributes.height, pc::SdlScreen::kMaxHeight);
  EXPECT_GT(attributes.width, 1280) << "as large as it may be";
  display->ModeSet(vga::kTextMode);
}

TEST_F(WindowTest, AKeyPressedDuringThePassesEndsTheFinalWaitAndItsSecondByteStaysBuffered) {
  TestConsole console("x");  // the first wait's key; then the terminal's input ends
  auto display = pc::SdlWindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  Watcher watcher(*display);
  bool pressed = false;
  watcher.on_progress = [&](const pc::Moment& moment) {
    if (moment.kind == pc::Moment::kPassBegins && !pressed) {
      pressed = true;
      SDL_Event f5 = KeyDown(SDLK_F5);
      SDL_PushEvent(&f5);
    }
  };
  pc::Install(console, watcher);
  RunBandsweep({"128"});
  ASSERT_TRUE(pressed);
  // The final wait took the 0; the scan code is still there for the next getch.
  EXPECT_EQ(pc::getch(), 0x3F);
}

struct QuietCase {
  const char* name;
  bool window;
};
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class KeyWait : public WindowTest, public ::testing::WithParamInterface<QuietCase> {};

// A console whose keys arrive on a pipe, as a terminal's do.
class PipeConsole : public TestConsole {
 public:
  PipeConsole() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeConsole() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  bool WaitKeys(pc::KeyBuffer& keys, int timeout_ms) override {
    pollfd p{fds_[0], POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return true;
    uint8_t byte = 0;
    if (read(fds_[0], &byte, 1) == 1) keys.push_back(byte);
    return true;
  }
  int KeyFd() const override { return fds_[0]; }
  void Type(char key) { ASSERT_EQ(write(fds_[1], &key, 1), 1); }

 private:
  int fds_[2];
};

TEST_P(KeyWait, UsesNoProcessorTimeWhileItWaits) {
  PipeConsole console;
  auto display = pc::SdlWindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  if (GetParam().window) {
    display->ModeSet(vga::kGraphicsMode);
    ASSERT_NE(display->window(), nullptr);
  }
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    console.Type('k');
  });
  pc::KeyBuffer keys;
  const auto start = Clock::now();
  const double cpu_start = CpuSeconds();
  const bool got = display->WaitKeys(console, keys);
  const double cpu_s = CpuSeconds() - cpu_start;
  const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
  typist.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), Bytes{'k'});
  EXPECT_GT(wall_s, 0.7);
  // Waiting by polling would take nearly all of the 0.8 s; a blocked wait takes next to nothing.
  EXPECT_LT(cpu_s, 0.1) << "processor time during a wait of " << wall_s << " s";
  display->ModeSet(vga::kTextMode);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheWindow, KeyWait,
                         ::testing::Values(QuietCase{"WindowOpen", true},
                                           QuietCase{"TextScreen", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
