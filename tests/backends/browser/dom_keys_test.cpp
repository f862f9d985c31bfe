// Keys pressed on the page give what the PC's getch gives, as the window's keys do.
#include "backends/browser/dom_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::KeyBuffer;
using host::Modifiers;

constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kAlt{false, false, true};
constexpr Modifiers kAltShift{true, false, true};

std::vector<uint8_t> Bytes(std::string_view key, std::string_view code, Modifiers modifiers) {
  KeyBuffer keys;
  host::AppendDomKey({key, code, modifiers}, keys);
  return {keys.begin(), keys.end()};
}

TEST(DomKeys, AsTheWindowGivesThem) {
  const struct {
    const char* key;
    const char* code;
    Modifiers modifiers;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a", "KeyA", kNone, {'a'}},
      {"A", "KeyA", kShift, {'A'}},
      {"é", "Digit2", kNone, {0x82}},  // code page 437
      {"€", "KeyE", kNone, {'?'}},     // not in it
      {"ArrowUp", "ArrowUp", kNone, {0, 0x48}},
      {"F1", "F1", kShift, {0, 0x54}},
      {"F12", "F12", kNone, {0, 0x86}},
      {"Delete", "Delete", kCtrl, {0, 0x93}},
      {"Home", "Numpad7", kNone, {0, 0x47}},  // the keypad with Num Lock off
      {"7", "Numpad7", kNone, {'7'}},         // and on
      {"Clear", "Numpad5", kNone, {}},
      {"Enter", "Enter", kNone, {'\r'}},
      {"Enter", "Enter", kCtrl, {0x0A}},
      {"Escape", "Escape", kNone, {0x1B}},
      {"Escape", "Escape", kAlt, {0, 0x01}},
      {"Backspace", "Backspace", kNone, {0x08}},
      {"Backspace", "Backspace", kCtrl, {0x7F}},
      {"Tab", "Tab", kNone, {'\t'}},
      {"Tab", "Tab", kShift, {0, 0x0F}},
      {"c", "KeyC", kCtrl, {0x03}},
      {"[", "BracketLeft", kCtrl, {0x1B}},
      {"a", "KeyA", kAlt, {0, 0x1E}},
      {"!", "Digit1", kAltShift, {0, 0x78}},  // Alt takes the key, not what Shift makes of it
      {"1", "Digit1", kCtrl, {}},
      {"Shift", "ShiftLeft", kShift, {}},
      {"Dead", "BracketRight", kNone, {}},
      {"Unidentified", "", kNone, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bytes(c.key, c.code, c.modifiers), c.bytes) << c.key << " " << c.code;
  }
}

}  // namespace
