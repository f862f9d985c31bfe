// Characters typed today become the PC's code page 437: a byte each.
#include "backends/keyboard/code_page_437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Each sample comes from a different part of the high half: accented letters, box drawing,
// shading, Greek and the filled square.
TEST(Cp437FromUnicode, MapsTheHighHalfAndLeavesAsciiAlone) {
  // A sample from each block of the high half, by the characters themselves.
  EXPECT_EQ(host::Cp437FromUnicode(U'Ç'), 0x80);
  EXPECT_EQ(host::Cp437FromUnicode(U'ƒ'), 0x9F);
  EXPECT_EQ(host::Cp437FromUnicode(U'»'), 0xAF);
  EXPECT_EQ(host::Cp437FromUnicode(U'░'), 0xB0);
  EXPECT_EQ(host::Cp437FromUnicode(U'╬'), 0xCE);
  EXPECT_EQ(host::Cp437FromUnicode(U'▀'), 0xDF);
  EXPECT_EQ(host::Cp437FromUnicode(U'α'), 0xE0);
  EXPECT_EQ(host::Cp437FromUnicode(U'■'), 0xFE);
  // All 128 ASCII code points, control characters included, must map to themselves.
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(host::Cp437FromUnicode(c), c);
}

// Covers characters of two and three UTF-8 bytes, one outside the code page that becomes "?", a
// lead byte followed by a non-continuation byte that is kept as a raw byte, and a sequence cut
// short at the end that becomes a single "?".
TEST(AppendCp437Text, TakesWholeCharactersAndBytesThatAreNoUtf8AsTheyAre) {
  const struct {
    const char* name;
    std::string utf8;
    Bytes keys;
  } cases[] = {
      {"Ascii", "a1 ", {'a', '1', ' '}},
      {"TwoBytes", "\xc3\xa9", {0x82}},             // é
      {"ThreeBytes", "\xe2\x96\x91", {0xB0}},       // ░
      {"NotInTheCodePage", "\xe2\x82\xac", {'?'}},  // €
      {"LeadWithoutContinuation",
       "\xc3"
       "a",
       {0xC3, 'a'}},
      {"CutShortAtTheEnd", "a\xe2\x96", {'a', '?'}},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh buffer, so bytes left by one case cannot leak into the next.
    pc::KeyBuffer keys;
    host::AppendCp437Text(c.utf8, keys);
    EXPECT_EQ(Bytes(keys.begin(), keys.end()), c.keys) << c.name;
  }
}

}  // namespace
