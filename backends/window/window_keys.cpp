/*
 * Turns SDL key presses and text input events into the bytes the PC's key buffer holds.
 * AppendWindowKey checks the extended keys first: the function keys, the cursor block, and the
 * keypad when Num Lock is off. It then checks Alt chords, then Ctrl chords, then the unprinted
 * keys Enter, Escape, Backspace and Tab. Printable characters are left to AppendWindowText, which
 * converts UTF-8 text to the PC's character set.
 */
#include "backends/window/window_keys.h"

#include <optional>
#include <string>

#include "backends/keyboard/code_page_437.h"
#include "backends/keyboard/pc_keys.h"

namespace host {
namespace {

std::optional<ExtendedKey> ExtendedKeyOf(const SDL_Keysym& key) {
  using enum ExtendedKey;
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12) {
    // Relies on SDLK_F1..SDLK_F12 being consecutive and on kF1..kF12 being in the same order: F5
    // gives kF1 + 4.
    return static_cast<ExtendedKey>(static_cast<int>(kF1) + (key.sym - SDLK_F1));
  }
  switch (key.sym) {
    case SDLK_HOME:
      return kHome;
    case SDLK_UP:
      return kUp;
    case SDLK_PAGEUP:
      return kPageUp;
    case SDLK_LEFT:
      return kLeft;
    case SDLK_RIGHT:
      return kRight;
    case SDLK_END:
      return kEnd;
    case SDLK_DOWN:
      return kDown;
    case SDLK_PAGEDOWN:
      return kPageDown;
    case SDLK_INSERT:
      return kInsert;
    case SDLK_DELETE:
      return kDelete;
    default:
      break;
  }
  // With Num Lock off the keypad is a second set of cursor keys; with it on, it types digits.
  if ((key.mod & KMOD_NUM) != 0) return std::nullopt;
  // Reached only with Num Lock off; keypad 5, which has no cursor key of its own, gives kCentre.
  switch (key.sym) {
    case SDLK_KP_7:
      return kHome;
    case SDLK_KP_8:
      return kUp;
    case SDLK_KP_9:
      return kPageUp;
    case SDLK_KP_4:
      return kLeft;
    case SDLK_KP_5:
      return kCentre;
    case SDLK_KP_6:
      return kRight;
    case SDLK_KP_1:
      return kEnd;
    case SDLK_KP_2:
      return kDown;
    case SDLK_KP_3:
      return kPageDown;
    case SDLK_KP_0:
      return kInsert;
    case SDLK_KP_PERIOD:
      return kDelete;
    default:
      return std::nullopt;
  }
}

// The control character Ctrl gives with a key, as the PC's keyboard routine makes it.
std::optional<uint8_t> ControlCharacter(SDL_Keycode sym) {
  // SDL letter keycodes are lowercase ASCII, so Ctrl+A gives 1 and Ctrl+Z gives 26.
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint8_t>(sym - SDLK_a + 1);
  switch (sym) {
    case SDLK_LEFTBRACKET:
      return 0x1B;
    case SDLK_BACKSLASH:
      return 0x1C;
    case SDLK_RIGHTBRACKET:
      return 0x1D;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // Ctrl+Enter gives line feed, while plain Enter gives carriage return.
      return 0x0A;
    case SDLK_BACKSPACE:
      return 0x7F;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool IsChord(const SDL_Keysym& key) { return (key.mod & (KMOD_CTRL | KMOD_ALT)) != 0; }

bool IsFullScreenToggle(const SDL_Keysym& key) {
  return (key.mod & KMOD_ALT) != 0 && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER);
}

void AppendWindowKey(const SDL_Keysym& key, pc::KeyBuffer& keys) {
  // KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover both the left and right keys, so either side
  // counts.
  const Modifiers modifiers{(key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0,
                            (key.mod & KMOD_ALT) != 0};
  // Extended keys come first, so Ctrl or Alt with an F-key or cursor key still reaches
  // AppendExtendedKey with its modifiers, instead of being dropped by the chord branches below.
  if (const auto extended = ExtendedKeyOf(key)) {
    AppendExtendedKey(keys, *extended, modifiers);
    return;
  }
  if (modifiers.alt) {
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) return;  // the window's own
    // Alt uses the key's unshifted keycode rather than layout text; keycodes from 0x80 up, such as
    // the Num Lock keypad, give nothing under Alt.
    if (key.sym == SDLK_BACKSPACE || key.sym == SDLK_ESCAPE || key.sym < 0x80) {
      AppendAltKey(keys, static_cast<char32_t>(key.sym));
    }
    return;
  }
  if (modifiers.ctrl) {
    // Ctrl with any key not listed in ControlCharacter appends nothing.
    if (const auto control = ControlCharacter(key.sym)) keys.push_back(*control);
    return;
  }
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      keys.push_back('\r');
      break;
    case SDLK_ESCAPE:
      keys.push_back(0x1B);
      break;
    case SDLK_BACKSPACE:
      keys.push_back(0x08);
      break;
    case SDLK_TAB:
      if (modifiers.shift) {
        // Shift+Tab is the extended prefix followed by 0x0F, two bytes in the buffer.
        keys.insert(keys.end(), {kExtendedPrefix, 0x0F});
      } else {
        keys.push_back('\t');
      }
      break;
    default:
      break;  // printable characters come as text; modifier keys alone give nothing
  }
}

void AppendWindowText(const char* utf8, pc::KeyBuffer& keys) {
  // Text events carry whole characters; Escape and Delete come as keys, not text.
  std::string text(utf8);
  // Both erased bytes are below 0x80, so removing them never splits a multi-byte UTF-8 sequence.
  std::erase_if(text, [](char c) { return c == 0x1B || c == 0x7F; });
  AppendCp437Text(text, keys);
}

}  // namespace host
