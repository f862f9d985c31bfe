// Keys pressed on the page, as the PC's getch delivers them (see backends/keyboard/pc_keys.h).
#pragma once

#include <string_view>

#include "backends/keyboard/pc_keys.h"
#include "machine/back_end.h"

namespace host {

// A key press as the page sees it: the key's name or the character it types ("ArrowUp", "F5",
// "a", "é"), the physical key ("KeyA", "Digit1"), and the modifiers held.
struct DomKey {
  std::string_view key;
  std::string_view code;
  Modifiers modifiers;
};

// Appends what a key press gives: nothing for a modifier key alone or a key the PC lacks.
void AppendDomKey(const DomKey& key, pc::KeyBuffer& keys);

}  // namespace host
