// The window shows the graphics screen at 4:3, letterboxed, in the colours in force.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <thread>

#include "backends/look/crt_look.h"
#include "backends/window/screen_window.h"
#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/backends/window/window_fixture.h"

namespace {

using namespace window_testing;
using testing_support::ScriptedConsole;

// on_wait runs at each key wait. The first comes before the graphics mode, the second is the final
// wait with the second picture on screen. The size and capture are taken then, because the window
// is gone once the text mode returns.
TEST_F(WindowTest, OpensAt4By3AndEndsShowingTheSecondPictureInTheFirstPicturesColours) {
  ScriptedConsole console("xy");
  auto display = host::WindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  int wait = 0;
  bool window_at_first_wait = true;
  int width = 0, height = 0;
  std::optional<host::ScreenCapture> capture;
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
  // The ratio is 1 at exactly 4:3; for example 640 x 480 gives 1920 / 1920.
  EXPECT_NEAR(width * 3.0 / (height * 4.0), 1.0, 0.005) << width << " x " << height;
  ASSERT_FALSE(capture->pixels.empty()) << SDL_GetError();
  const SDL_Rect& picture = capture->picture;
  EXPECT_NEAR(picture.w * 3.0 / (picture.h * 4.0), 1.0, 0.005);
  // Every VGA pixel, looked at in its middle, in the colour the first palette gives its index in
  // the second picture.
  int wrong = 0;
  for (int y = 0; y < vga::kHeight; ++y) {
    for (int x = 0; x < vga::kWidth; ++x) {
      // Each VGA pixel is sampled at its centre, scaled into the picture rectangle and offset past
      // the letterbox bars. For example, with picture.w 640, x = 10 lands on 10 + 0.5 = 10.5,
      // times 2 = 21.
      const int sx = picture.x + static_cast<int>((x + 0.5) * picture.w / vga::kWidth);
      const int sy = picture.y + static_cast<int>((y + 0.5) * picture.h / vga::kHeight);
      const uint32_t expected = FirstPictureColour(pixels2_[y * vga::kWidth + x]);
      // Every wrong pixel is counted, but only the first five are reported, so a wholly wrong
      // picture does not flood the log.
      if (capture->At(sx, sy) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << std::hex
                      << capture->At(sx, sy) << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// frames_shown counts only the presents that actually sent a picture to the window.
TEST_F(WindowTest, APresentSendsTheWindowSomethingOnlyWhenTheScreenChanged) {
  auto screen = host::ScreenWindow::Open("bandsweep test");
  ASSERT_TRUE(screen);
  std::memset(vga::memory, 3, vga::kScreenBytes);
  const auto present = [&] {
    screen->Present(vga::AdapterScreen().Take());
    return screen->frames_shown();
  };
  EXPECT_EQ(present(), 1u) << "the first present shows the window";
  EXPECT_EQ(present(), 1u) << "nothing changed";
  vga::memory[12345] = 4;
  EXPECT_EQ(present(), 2u) << "a pixel changed";
  // Marking the window exposed forces the next present to send even though the screen is
  // unchanged, but only once.
  screen->Exposed();
  EXPECT_EQ(present(), 3u) << "the desktop lost the window's contents";
  EXPECT_EQ(present(), 3u);
  const auto capture = screen->Capture(vga::AdapterScreen().Take());
  const auto& picture = capture.picture;
  // Pixel (185, 38) in the middle, in default colour 4.
  EXPECT_EQ(capture.At(picture.x + picture.w * 371 / 640, picture.y + picture.h * 77 / 400),
            0xFFAA0000u);
}

TEST_F(WindowTest, AColourTableChangeShowsAtOnceAndAnyWindowShapeIsLetterboxed) {
  ScriptedConsole console;
  auto display = host::WindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  display->ModeSet(vga::kGraphicsMode, vga::AdapterScreen());
  ASSERT_NE(display->window(), nullptr);
  std::memset(vga::memory, 7, vga::kScreenBytes);

  // A window much wider than 4:3: black bars left and right.
  SDL_SetWindowSize(display->window(), 900, 400);
  // The desktop resizes the window asynchronously. Events are pumped and the capture retaken, up
  // to 100 times at 20 ms (about two seconds), until the new width shows.
  auto capture = display->Capture();
  for (int tries = 0; tries < 100 && capture->width != 900; ++tries) {
    SDL_PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    capture = display->Capture();
  }
  ASSERT_EQ(capture->width, 900);
  ASSERT_EQ(capture->height, 400);
  // At height 400, 4:3 gives 533.3, so 533 wide. The bars share the remaining 367 columns, so the
  // picture starts at x = 183.
  EXPECT_EQ(capture->picture.w, 533);
  EXPECT_EQ(capture->picture.x, 183);
  // x = 450 is inside the picture (183 to 715). 100 and 800 fall in the left and right bars.
  const auto grey = capture->At(450, 200);
  EXPECT_EQ(grey, 0xFFAAAAAAu) << std::hex << grey;  // the default colour 7
  EXPECT_EQ(capture->At(100, 200), 0xFF000000u);
  EXPECT_EQ(capture->At(800, 200), 0xFF000000u);

  // Index 7 is set through the DAC ports to components 63, 0, 0. 63 is the 6-bit maximum and shows
  // as 0xFF, so pure red appears in the next capture with no present in between.
  pc::outportb(vga::kDacWriteIndexPort, 7);
  pc::outportb(vga::kDacDataPort, 63);
  pc::outportb(vga::kDacDataPort, 0);
  pc::outportb(vga::kDacDataPort, 0);
  EXPECT_EQ(display->Capture()->At(450, 200), 0xFFFF0000u);
  display->ModeSet(vga::kTextMode, vga::AdapterScreen());
}

// With the CRT look the window shows the look's picture of the screen at the picture's size,
// still after presents that drew again only the lines that changed, and after a colour change.
TEST_F(WindowTest, TheCrtLookShowsTheLooksPictureAfterEveryChange) {
  // The window is opened with the CRT look.
  auto screen = host::ScreenWindow::Open("bandsweep test", look::Look::kCrt);
  ASSERT_TRUE(screen);
  std::memcpy(vga::memory, pixels1_.data(), vga::kScreenBytes);
  const auto expect_look = [&](const char* when) {
    const auto capture = screen->Capture(vga::AdapterScreen().Take());
    ASSERT_FALSE(capture.pixels.empty()) << SDL_GetError();
    const SDL_Rect& picture = capture.picture;
    // The expected picture is the look drawn at the picture's size with every row marked changed,
    // which is a full redraw. A partial redraw must match it pixel for pixel.
    const vga::Palette colours = vga::Widen(vga::Colours());
    std::vector<uint32_t> want(static_cast<size_t>(picture.w) * picture.h);
    look::CrtLook(picture.w, picture.h)
        .Draw(vga::memory, colours, look::ChangedRows().set(), want.data(),
              static_cast<size_t>(picture.w));
    int wrong = 0;
    for (int y = 0; y < picture.h; ++y) {
      for (int x = 0; x < picture.w; ++x) {
        wrong += capture.At(picture.x + x, picture.y + y) !=
                 want[static_cast<size_t>(y) * picture.w + x];
      }
    }
    EXPECT_EQ(wrong, 0) << when;
  };
  screen->Present(vga::AdapterScreen().Take());
  expect_look("drawn whole");
  // The first and last lines and two adjacent middle lines are copied from the second picture, so
  // the next present redraws only those rows.
  for (int line : {0, 77, 78, 199}) {
    std::memcpy(vga::memory + line * vga::kWidth, pixels2_.data() + line * vga::kWidth,
                vga::kWidth);
  }
  screen->Present(vga::AdapterScreen().Take());
  expect_look("four lines changed");
  pc::outportb(vga::kDacWriteIndexPort, pixels2_[0]);
  pc::outportb(vga::kDacDataPort, 63);
  pc::outportb(vga::kDacDataPort, 10);
  pc::outportb(vga::kDacDataPort, 0);
  expect_look("a colour changed");
}

}  // namespace
