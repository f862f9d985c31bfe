#include "backends/browser/dom_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "backends/keyboard/code_page_437.h"

namespace host {
namespace {

using enum ExtendedKey;

// The page's names of the extended keys. With Num Lock off the keypad gives these names too, and
// "Clear" for its centre key.
constexpr std::array<std::pair<std::string_view, ExtendedKey>, 23> kExtendedKeys = {{
    {"F1", kF1},
    {"F2", kF2},
    {"F3", kF3},
    {"F4", kF4},
    {"F5", kF5},
    {"F6", kF6},
    {"F7", kF7},
    {"F8", kF8},
    {"F9", kF9},
    {"F10", kF10},
    {"F11", kF11},
    {"F12", kF12},
    {"Home", kHome},
    {"ArrowUp", kUp},
    {"PageUp", kPageUp},
    {"ArrowLeft", kLeft},
    {"ArrowRight", kRight},
    {"End", kEnd},
    {"ArrowDown", kDown},
    {"PageDown", kPageDown},
    {"Insert", kInsert},
    {"Delete", kDelete},
    {"Clear", kCentre},
}};

std::optional<ExtendedKey> ExtendedKeyNamed(std::string_view name) {
  for (const auto& [key_name, key] : kExtendedKeys) {
    if (key_name == name) return key;
  }
  return std::nullopt;
}

// The one character a key name stands for, or nothing when it names a key ("Shift", "Enter").
std::optional<char32_t> SingleCharacter(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (utf8.size() != length) return std::nullopt;
  if (length == 1) return lead;
  char32_t c = lead & (0x3F >> (length - 1));
  for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
  return c;
}

// The character of the key itself, whatever Shift or the layout's third level make of it, for
// Alt: "KeyA" is a, "Digit1" is 1.
std::optional<char32_t> PhysicalCharacter(const DomKey& key) {
  if (key.code.size() == 4 && key.code.starts_with("Key")) {
    return static_cast<char32_t>(key.code[3] - 'A' + 'a');
  }
  if (key.code.size() == 6 && key.code.starts_with("Digit")) return key.code[5];
  return SingleCharacter(key.key);
}

// The control character Ctrl gives with a key, as the PC's keyboard routine makes it.
std::optional<uint8_t> ControlCharacter(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 1);
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 1);
  switch (c) {
    case '[':
      return 0x1B;
    case '\\':
      return 0x1C;
    case ']':
      return 0x1D;
    default:
      return std::nullopt;
  }
}

// Keys with a name of their own that give a character, alone and with Ctrl and Alt.
struct NamedCharacterKey {
  std::string_view name;
  uint8_t plain, ctrl;
  char32_t alt;  // what Alt gives it a code with
};

constexpr std::array<NamedCharacterKey, 3> kNamedCharacterKeys = {{
    {"Enter", '\r', 0x0A, '\r'},
    {"Escape", 0x1B, 0, 0x1B},
    {"Backspace", 0x08, 0x7F, 0x08},
}};

}  // namespace

void AppendDomKey(const DomKey& key, pc::KeyBuffer& keys) {
  const Modifiers& modifiers = key.modifiers;
  if (const auto extended = ExtendedKeyNamed(key.key)) {
    AppendExtendedKey(keys, *extended, modifiers);
    return;
  }
  if (key.key == "Tab") {
    if (modifiers.shift) {
      keys.insert(keys.end(), {kExtendedPrefix, 0x0F});
    } else if (!modifiers.ctrl && !modifiers.alt) {
      keys.push_back('\t');
    }
    return;
  }
  for (const auto& named : kNamedCharacterKeys) {
    if (key.key != named.name) continue;
    if (modifiers.alt) {
      AppendAltKey(keys, named.alt);
    } else if (modifiers.ctrl) {
      if (named.ctrl != 0) keys.push_back(named.ctrl);
    } else {
      keys.push_back(named.plain);
    }
    return;
  }
  const auto character = SingleCharacter(key.key);
  if (!character) return;  // a modifier alone, a dead key, a key the PC lacks
  if (modifiers.alt) {
    if (const auto physical = PhysicalCharacter(key)) AppendAltKey(keys, *physical);
  } else if (modifiers.ctrl) {
    if (const auto control = ControlCharacter(*character)) keys.push_back(*control);
  } else {
    keys.push_back(Cp437FromUnicode(*character));
  }
}

}  // namespace host
