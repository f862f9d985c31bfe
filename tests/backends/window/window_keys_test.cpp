// Keys typed into the window become the PC's key codes: one byte for a character, 0 and the scan
// code for an extended key, nothing for a modifier alone.
#include "backends/window/window_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a keysym with only sym and mod set; the scancode and the rest stay zero, so the key must
// be judged from these two fields alone.
SDL_Keysym Key(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.sym = sym;
  key.mod = mod;
  return key;
}

// One row of the table: the key pressed and the bytes it must append, which are empty when the key
// adds nothing here, such as a letter, a lone modifier or Alt+Enter.
struct WindowCase {
  const char* name;
  SDL_Keysym key;
  Bytes keys;
};
// gtest names a failing parameter through PrintTo, so a failure shows the case's name instead of
// its raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowKeys : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowKeys, BecomeThePcCodes) {
  // A fresh buffer for each case, so the check sees only what this one key appended.
  pc::KeyBuffer keys;
  host::AppendWindowKey(GetParam().key, keys);
  // The buffer is copied into a byte vector so gtest compares and prints plain bytes.
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), GetParam().keys);
}

// The last argument turns each case's name into its test name, so every name must be letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    KeyPresses, WindowKeys,
    ::testing::Values(WindowCase{"Up", Key(SDLK_UP), {0, 0x48}},
                      WindowCase{"F1", Key(SDLK_F1), {0, 0x3B}},
                      WindowCase{"F12", Key(SDLK_F12), {0, 0x86}},
                      WindowCase{"ShiftF2", Key(SDLK_F2, KMOD_LSHIFT), {0, 0x55}},
                      WindowCase{"CtrlHome", Key(SDLK_HOME, KMOD_RCTRL), {0, 0x77}},
                      WindowCase{"AltF4", Key(SDLK_F4, KMOD_LALT), {0, 0x6B}},
                      WindowCase{"PageDown", Key(SDLK_PAGEDOWN), {0, 0x51}},
                      WindowCase{"Insert", Key(SDLK_INSERT), {0, 0x52}},
                      WindowCase{"Delete", Key(SDLK_DELETE), {0, 0x53}},
                      WindowCase{"KeypadUpWithoutNumLock", Key(SDLK_KP_8), {0, 0x48}},
                      WindowCase{"KeypadDigitWithNumLockIsText", Key(SDLK_KP_8, KMOD_NUM), {}},
                      WindowCase{"AltX", Key(SDLK_x, KMOD_LALT), {0, 0x2D}},
                      WindowCase{"AltM", Key(SDLK_m, KMOD_RALT), {0, 0x32}},
                      WindowCase{"CtrlC", Key(SDLK_c, KMOD_LCTRL), {3}},
                      WindowCase{"Enter", Key(SDLK_RETURN), {13}},
                      WindowCase{"Escape", Key(SDLK_ESCAPE), {27}},
                      WindowCase{"Backspace", Key(SDLK_BACKSPACE), {8}},
                      WindowCase{"ShiftTab", Key(SDLK_TAB, KMOD_LSHIFT), {0, 0x0F}},
                      WindowCase{"LetterIsText", Key(SDLK_a), {}},
                      WindowCase{"ShiftAlone", Key(SDLK_LSHIFT, KMOD_LSHIFT), {}},
                      WindowCase{"CtrlAlone", Key(SDLK_RCTRL, KMOD_RCTRL), {}},
                      WindowCase{"AltAlone", Key(SDLK_LALT, KMOD_LALT), {}},
                      WindowCase{"AltEnterIsTheWindows", Key(SDLK_RETURN, KMOD_LALT), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter with either Alt counts, from the main or the keypad Enter; Enter alone, or Alt with any
// other key, does not.
TEST(WindowKeys, AltEnterTogglesFullScreenAndNoOtherKeyDoes) {
  EXPECT_TRUE(host::IsFullScreenToggle(Key(SDLK_RETURN, KMOD_LALT)));
  EXPECT_TRUE(host::IsFullScreenToggle(Key(SDLK_KP_ENTER, KMOD_RALT)));
  EXPECT_FALSE(host::IsFullScreenToggle(Key(SDLK_RETURN)));
  EXPECT_FALSE(host::IsFullScreenToggle(Key(SDLK_x, KMOD_LALT)));
}

TEST(WindowText, TypedCharactersAreOneByteEach) {
  pc::KeyBuffer keys;
  // The two middle bytes are the UTF-8 form of one character, é, which becomes the single PC byte
  // 0x82, so three characters give three bytes.
  host::AppendWindowText("a\xc3\xa9Z", keys);
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), (Bytes{'a', 0x82, 'Z'}));
}

}  // namespace
