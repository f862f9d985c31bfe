// The PC's character set, code page 437: what a character key gives, from the Unicode characters
// a keyboard types today.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/back_end.h"

namespace host {

// The code page's byte for a Unicode character; '?' for one it lacks.
uint8_t Cp437FromUnicode(char32_t character);

// The character at the front of UTF-8 text, in the code page, and how many bytes it took: a byte
// that starts no UTF-8 sequence, or is not followed by one, is taken as it is. length is 0 when
// the text ends before the character does.
struct Cp437Character {
  uint8_t code = 0;
  size_t length = 0;
};
Cp437Character Cp437FromUtf8(std::string_view utf8);

// Appends the characters of UTF-8 text, a byte each; a character cut short by the end gives '?'.
void AppendCp437Text(std::string_view utf8, pc::KeyBuffer& keys);

}  // namespace host
