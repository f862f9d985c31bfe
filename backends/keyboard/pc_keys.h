// Keys as the PC's getch delivers them, from whatever keyboard the platform has. A character key
// gives one byte. An extended key (cursor keys, F1-F12, Home, End, Page Up/Down, Insert, Delete,
// Alt with a letter) gives two: 0, then the key's scan code, so the second byte satisfies the next
// getch. A modifier key alone gives nothing.
#pragma once

#include <cstdint>

#include "machine/back_end.h"

namespace host {

enum class ExtendedKey : uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kCentre,  // keypad 5 with Num Lock off: no code of its own, so nothing
};

// Modifier keys held with a key; the PC gives Alt precedence over Ctrl, and Ctrl over Shift.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The byte before an extended key's scan code.
inline constexpr uint8_t kExtendedPrefix = 0x00;

// Appends the two bytes of an extended key (nothing for a key the PC has no code for).
void AppendExtendedKey(pc::KeyBuffer& keys, ExtendedKey key, Modifiers modifiers = {});

// Appends the two bytes of Alt with a character key (a letter in either case, a digit, or one of
// - = [ ] ; ' ` \ , . / and Enter, Backspace, Escape). Returns false, appending nothing, for a
// character Alt gives no code with.
bool AppendAltKey(pc::KeyBuffer& keys, char32_t character);

}  // namespace host
