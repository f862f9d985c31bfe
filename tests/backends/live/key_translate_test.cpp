// Keys from the terminal become the PC's key codes: one byte for a character, 0 and the scan code
// for an extended key.
#include "backends/live/key_translate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the whole input through one fresh decoder in a single read and returns the key bytes it
// queued, so each case sees no state left over from another.
Bytes Decode(const std::string& typed) {
  pc::KeyBuffer keys;
  host::TerminalKeyDecoder decoder;
  decoder.Feed(typed, keys);
  // Feed alone may hold back an incomplete sequence; Flush settles whatever is still held, and
  // cases such as EscapeAlone and CutShortSequenceIsNoKey depend on what it makes of that
  // remainder.
  decoder.Flush(keys);
  return {keys.begin(), keys.end()};
}

// One table row: the test's printed name, the bytes the terminal sends, and the key bytes expected
// (empty when the input makes no key).
struct TerminalCase {
  const char* name;
  std::string typed;
  Bytes keys;
};
// GoogleTest finds this by argument lookup and prints only the case's name on failure, rather than
// the raw bytes.
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalKeys : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalKeys, BecomeThePcCodes) { EXPECT_EQ(Decode(GetParam().typed), GetParam().keys); }

// The lambda names each instance after its name field, so every name must be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalKeys,
    ::testing::Values(
        TerminalCase{"Letter", "a", {'a'}}, TerminalCase{"Enter", "\r", {13}},
        TerminalCase{"CtrlC", "\x03", {3}}, TerminalCase{"Backspace", "\x7f", {8}},
        TerminalCase{"EscapeAlone", "\x1b", {27}}, TerminalCase{"Up", "\x1b[A", {0, 0x48}},
        TerminalCase{"DownInApplicationMode", "\x1bOB", {0, 0x50}},
        TerminalCase{"Left", "\x1b[D", {0, 0x4B}}, TerminalCase{"Right", "\x1b[C", {0, 0x4D}},
        TerminalCase{"Home", "\x1b[H", {0, 0x47}}, TerminalCase{"HomeTilde", "\x1b[1~", {0, 0x47}},
        TerminalCase{"End", "\x1b[F", {0, 0x4F}}, TerminalCase{"EndTilde", "\x1b[4~", {0, 0x4F}},
        TerminalCase{"Insert", "\x1b[2~", {0, 0x52}}, TerminalCase{"Delete", "\x1b[3~", {0, 0x53}},
        TerminalCase{"PageUp", "\x1b[5~", {0, 0x49}},
        TerminalCase{"PageDown", "\x1b[6~", {0, 0x51}}, TerminalCase{"F1", "\x1bOP", {0, 0x3B}},
        TerminalCase{"F4", "\x1bOS", {0, 0x3E}},
        TerminalCase{"F1LinuxConsole", "\x1b[[A", {0, 0x3B}},
        TerminalCase{"F5", "\x1b[15~", {0, 0x3F}}, TerminalCase{"F10", "\x1b[21~", {0, 0x44}},
        TerminalCase{"F11", "\x1b[23~", {0, 0x85}}, TerminalCase{"F12", "\x1b[24~", {0, 0x86}},
        TerminalCase{"ShiftF1", "\x1b[1;2P", {0, 0x54}},
        TerminalCase{"CtrlRight", "\x1b[1;5C", {0, 0x74}},
        TerminalCase{"AltUp", "\x1b[1;3A", {0, 0x98}},
        TerminalCase{"CtrlDelete", "\x1b[3;5~", {0, 0x93}},
        TerminalCase{"ShiftTab", "\x1b[Z", {0, 0x0F}}, TerminalCase{"AltX", "\x1bx", {0, 0x2D}},
        TerminalCase{"AltShiftQ", "\x1bQ", {0, 0x10}},
        TerminalCase{"Alt1",
                     "\x1b"
                     "1",
                     {0, 0x78}},
        TerminalCase{"AltEnter", "\x1b\r", {0, 0x1C}},
        TerminalCase{"KeypadFiveGivesNothing", "\x1b[E", {}},
        TerminalCase{"FocusReportIsNoKey", "\x1b[I", {}},
        TerminalCase{"KeypadEnterInApplicationMode", "\x1bOM", {13}},
        TerminalCase{"LatinLetterInCodePage437", "\xc3\xa9", {0x82}},
        TerminalCase{"CharacterOutsideCodePage437", "\xe2\x82\xac", {'?'}},
        TerminalCase{"TwoEscapes", "\x1b\x1b", {27, 27}},
        TerminalCase{"KeysInARow", "a\x1b[Ab", {'a', 0, 0x48, 'b'}},
        TerminalCase{"CutShortSequenceIsNoKey", "\x1b[15", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The reads break one sequence in its middle and one multi-byte character after its first byte.
TEST(TerminalKeyDecoder, HoldsASequenceSplitAcrossReads) {
  pc::KeyBuffer keys;
  host::TerminalKeyDecoder decoder;
  // The first read stops partway through the F5 sequence from the table, so nothing is queued yet
  // and the decoder reports input still held.
  decoder.Feed("\x1b[1", keys);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(keys.empty());
  // This completes F5, but the trailing byte starts a two-byte UTF-8 character, so the decoder is
  // pending again.
  decoder.Feed("5~\xc3", keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("\xa9", keys);
  EXPECT_FALSE(decoder.Pending());
  // The expected bytes are the F5 and LatinLetterInCodePage437 results from the table, in the
  // order they were typed.
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), (Bytes{0, 0x3F, 0x82}));
}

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
  // Every ASCII code point maps to the same byte; only the high half is translated.
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(host::Cp437FromUnicode(c), c);
}

}  // namespace
