// The window's size: full screen and back with Alt+Enter, and no larger than any display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "backends/window/screen_window.h"
#include "machine/back_end.h"
#include "tests/backends/window/window_fixture.h"

// Last: the X headers' macros (None, Bool, Status) would clash with the others.
#include <SDL_syswm.h>

namespace {

using namespace window_testing;
using testing_support::ScriptedConsole;

// Full screen and back, on a bare X server (no window manager, as under Xvfb): each time the
// picture fills the window as it now is, at 4:3, its corners in the screen's colours.
TEST_F(WindowTest, AltEnterTogglesFullScreen) {
  ScriptedConsole console;
  console.input_ends = false;
  auto display = host::WindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  display->ModeSet(vga::kGraphicsMode, vga::AdapterScreen());
  ASSERT_NE(display->window(), nullptr);
  std::memset(vga::memory, 7, vga::kScreenBytes);
  int windowed_width = 0, windowed_height = 0;
  SDL_GetWindowSize(display->window(), &windowed_width, &windowed_height);
  for (bool expect_full : {true, false, true, false}) {
    SDL_Event alt_enter = KeyDown(SDLK_RETURN, KMOD_LALT);
    SDL_PushEvent(&alt_enter);
    PushEndMark();
    pc::KeyBuffer keys;
    ASSERT_TRUE(display->WaitKeys(console, keys, vga::AdapterScreen()));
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
  display->ModeSet(vga::kTextMode, vga::AdapterScreen());
}

// Any X client may make a window larger than any display: it is taken back to the largest size
// drawn to, so a frame's cost stays bounded.
TEST_F(WindowTest, AWindowResizedBeyondAnyDisplayIsTakenBack) {
  ScriptedConsole console;
  console.input_ends = false;
  auto display = host::WindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  display->ModeSet(vga::kGraphicsMode, vga::AdapterScreen());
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
    ASSERT_TRUE(display->WaitKeys(console, keys,
                                  vga::AdapterScreen()));  // the window's events are taken here
    XSync(info.info.x11.display, False);
    XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
    if (attributes.width <= host::ScreenWindow::kMaxWidth) break;
  }
  EXPECT_LE(attributes.width, host::ScreenWindow::kMaxWidth);
  EXPECT_LE(attributes.height, host::ScreenWindow::kMaxHeight);
  EXPECT_GT(attributes.width, 1280) << "as large as it may be";
  display->ModeSet(vga::kTextMode, vga::AdapterScreen());
}

}  // namespace
