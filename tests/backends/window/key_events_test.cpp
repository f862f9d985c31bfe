// Keys typed into the window reach the keyboard buffer as the PC's codes, and Alt+Enter is the
// window's own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/pc.h"
#include "tests/backends/window/window_fixture.h"

namespace {

using namespace window_testing;
using testing_support::ScriptedConsole;

// Each case lists the events pushed onto SDL's queue in order, and the bytes the key buffer must
// hold once the end mark is taken off. An extended key is a 0 followed by its scan code.
struct WindowKeysCase {
  const char* name;
  std::vector<SDL_Event> events;
  Bytes keys;
};
// Google Test prints a case by its name instead of dumping its event list.
void PrintTo(const WindowKeysCase& c, std::ostream* os) { *os << c.name; }

class WindowKeyEvents : public WindowTest, public ::testing::WithParamInterface<WindowKeysCase> {};

TEST_P(WindowKeyEvents, ReachTheKeyboardBufferAsThePcsCodes) {
  ScriptedConsole console;
  console.input_ends = false;  // the terminal stays quiet: only the window has keys
  auto display = host::WindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  // The window only exists once the graphics mode is set, and the window's key events are read
  // from it.
  display->ModeSet(vga::kGraphicsMode, vga::AdapterScreen());
  ASSERT_NE(display->window(), nullptr);
  for (SDL_Event event : GetParam().events) SDL_PushEvent(&event);
  PushEndMark();

  pc::KeyBuffer keys;
  // One WaitKeys may return with only some of the keys. So it is called again until the end mark's
  // '!' is the last byte, at most ten times, so that a lost event fails the test instead of
  // looping.
  for (int waits = 0; waits < 10 && (keys.empty() || keys.back() != '!'); ++waits) {
    ASSERT_TRUE(display->WaitKeys(console, keys, vga::AdapterScreen()));
  }
  ASSERT_FALSE(keys.empty());
  ASSERT_EQ(keys.back(), '!');
  // With the end mark removed, the cases that expect nothing ("ModifierAlone",
  // "AltEnterIsTheWindowsOwn") must leave the buffer empty.
  keys.pop_back();
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), GetParam().keys);
  // Going back to the text mode closes the window before the next case opens its own.
  display->ModeSet(vga::kTextMode, vga::AdapterScreen());
}

// In "AltLetterWithoutItsText", Alt+X gives 0, 0x2D, and the text "x" that follows is not added as
// well. In "InOrder", F1 gives 0, 0x3B, b comes from its text and Escape gives 27.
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

TEST_F(WindowTest, AKeyPressedDuringThePassesEndsTheFinalWaitAndItsSecondByteStaysBuffered) {
  ScriptedConsole console("x");  // the first wait's key; then the terminal's input ends
  auto display = host::WindowDisplay::Open(console, 0.0);
  ASSERT_TRUE(display);
  Watcher watcher(*display);
  bool pressed = false;
  watcher.on_progress = [&](const pc::Moment& moment) {
    // Every pass begins with kPassBegins, so the flag limits the run to a single F5.
    if (moment.kind == pc::Moment::kPassBegins && !pressed) {
      pressed = true;
      SDL_Event f5 = KeyDown(SDLK_F5);
      SDL_PushEvent(&f5);
    }
  };
  pc::Install(console, watcher);
  // A width of 128 gives the run several passes for the F5 to land in.
  RunBandsweep({"128"});
  ASSERT_TRUE(pressed);
  // The final wait took the 0; the scan code is still there for the next getch.
  EXPECT_EQ(pc::getch(), 0x3F);
}

}  // namespace
