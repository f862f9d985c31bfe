// Keys from the terminal become the PC's key codes: one byte for a character, 0 and the scan code
// for an extended key.
#include "backends/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds the whole string in one piece and then flushes. Flush settles whatever is still held at
// the end as if the pause after it had passed. That is how a lone Escape becomes key 27 and a
// cut-short sequence is dropped. The KeyBuffer is then copied into a byte vector so it can be
// compared.
Bytes Decode(const std::string& typed) {
  pc::KeyBuffer keys;
  host::TerminalKeyDecoder decoder;
  decoder.Feed(typed, keys);
  decoder.Flush(keys);
  return {keys.begin(), keys.end()};
}

struct TerminalCase {
  const char* name;
  std::string typed;
  Bytes keys;
};
// Makes gtest print only the case's name when a case fails, instead of the raw bytes of the
// struct.
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalKeys : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalKeys, BecomeThePcCodes) { EXPECT_EQ(Decode(GetParam().typed), GetParam().keys); }

// Each case gives what the terminal sends and the PC codes expected. An extended key is two bytes,
// 0 and then its scan code: "\x1b[A" gives {0, 0x48}. An empty list means the sequence yields no
// key. A two-byte UTF-8 character maps to one code page 437 byte, and a three-byte one outside it
// becomes '?'. Alt1 splits its literal in two because a hex escape reads every hex digit that
// follows it, so "\x1b1" would be one escape.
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

// "\x1b[1" alone is held, with no key out yet. "5~" completes F5 ({0, 0x3F}), but the trailing
// "\xc3" opens a UTF-8 character, so the decoder stays pending. "\xa9" finishes that character as
// 0x82 and leaves nothing held.
TEST(TerminalKeyDecoder, HoldsASequenceSplitAcrossReads) {
  pc::KeyBuffer keys;
  host::TerminalKeyDecoder decoder;
  decoder.Feed("\x1b[1", keys);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(keys.empty());
  decoder.Feed("5~\xc3", keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("\xa9", keys);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), (Bytes{0, 0x3F, 0x82}));
}

// A million parameter digits exceed the decoder's limit. Whatever the piece size (1, 7, 4096, or
// everything at once), the whole sequence up to and including its final 'A' is discarded. The 'a'
// before it and the 'b' after it still come through, and nothing is left pending.
TEST(TerminalKeyDecoder, AnOverlongSequenceIsDroppedWithItsFinalByte) {
  const std::string parameters(1'000'000, '1');
  for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}, parameters.size() + 3}) {
    const std::string typed = "a\x1b[" + parameters + "Ab";
    pc::KeyBuffer keys;
    host::TerminalKeyDecoder decoder;
    for (size_t at = 0; at < typed.size(); at += piece) {
      decoder.Feed(std::string_view(typed).substr(at, piece), keys);
    }
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(Bytes(keys.begin(), keys.end()), (Bytes{'a', 'b'})) << "pieces of " << piece;
  }
  // Within the limit a sequence is a key as ever; a stalled overlong one ends at the pause.
  EXPECT_EQ(Decode("\x1b[" + std::string(40, '0') + "1A"), (Bytes{0, 0x48}));
  // Here 200 digits arrive with no final byte, so the sequence stays pending. Flush drops it
  // rather than turning it into a key. The "12" fed afterwards is read as two plain characters,
  // not as more of the dropped sequence.
  pc::KeyBuffer keys;
  host::TerminalKeyDecoder decoder;
  decoder.Feed("\x1b[" + std::string(200, '1'), keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Flush(keys);
  decoder.Feed("12", keys);
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), (Bytes{'1', '2'}));
}

// The terminal's answer to its device attributes, awaited after the time to ask ran out, cut
// anywhere and fed with any pause between the pieces: no key, and the keys around it stay.
TEST(TerminalKeyDecoder, AnAwaitedAnswerIsNoKeyHoweverItIsCut) {
  // The outer loop sets how much of the answer arrived before ExpectAnswer was called: none, just
  // Escape, or "\x1b[?6". That start is passed to ExpectAnswer. The inner loop cuts what remains
  // at every position, from 0 through its full length.
  const std::string answer = "\x1b[?62;22c";
  for (const std::string started : {"", "\x1b", "\x1b[?6"}) {
    const std::string rest = answer.substr(started.size());
    for (size_t cut = 0; cut <= rest.size(); ++cut) {
      pc::KeyBuffer keys;
      host::TerminalKeyDecoder decoder;
      decoder.ExpectAnswer(started);
      // When nothing of the answer had started, an "x" typed before it must still come through as
      // a key. Otherwise the held start belongs to the answer itself.
      const std::string typed_before = started.empty() ? "x" : "";
      decoder.Feed(typed_before + rest.substr(0, cut), keys);
      // While part of an awaited answer is held, the decoder asks to wait the longer
      // kAnswerRestWaitMs before a pause ends the sequence.
      if (decoder.Pending()) {
        EXPECT_EQ(decoder.RestWaitMs(), host::TerminalKeyDecoder::kAnswerRestWaitMs) << cut;
      }
      decoder.Feed(rest.substr(cut) + "y", keys);
      EXPECT_EQ(std::string(keys.begin(), keys.end()), typed_before + "y")
          << started.size() << " " << cut;
      // Once the whole answer has been consumed, the decoder no longer expects one.
      EXPECT_FALSE(decoder.AnswerExpected());
    }
  }
}

// A lone Escape waits the normal kRestWaitMs unless an answer is expected. When one is expected,
// CSI prefixes that could still become an answer get kAnswerRestWaitMs. "\x1bO" and a UTF-8 lead
// byte cannot start the answer, so they keep the normal wait.
TEST(TerminalKeyDecoder, OnlyTheStartOfAnAwaitedAnswerWaitsLonger) {
  struct Case {
    bool expected;
    std::string held;
    int wait_ms;
  };
  for (const Case& c : std::vector<Case>{
           {false, "\x1b", host::TerminalKeyDecoder::kRestWaitMs},
           {true, "\x1b", host::TerminalKeyDecoder::kAnswerRestWaitMs},
           {true, "\x1b[?62;", host::TerminalKeyDecoder::kAnswerRestWaitMs},
           {true, "\x1b[4;48", host::TerminalKeyDecoder::kAnswerRestWaitMs},
           {true, "\x1b[1;5", host::TerminalKeyDecoder::kAnswerRestWaitMs},
           {true, "\x1bO", host::TerminalKeyDecoder::kRestWaitMs},
           {true, "\xc3", host::TerminalKeyDecoder::kRestWaitMs},
       }) {
    pc::KeyBuffer keys;
    host::TerminalKeyDecoder decoder;
    if (c.expected) decoder.ExpectAnswer("");
    decoder.Feed(c.held, keys);
    // The failure message prints held without its first byte, which keeps the Escape control byte
    // out of the test output.
    EXPECT_EQ(decoder.RestWaitMs(), c.wait_ms) << c.expected << " " << c.held.substr(1);
  }
  // The Escape key alone is still a key when nothing follows it.
  pc::KeyBuffer keys;
  host::TerminalKeyDecoder decoder;
  // Even while an answer is expected, an Escape followed by a pause (the Flush) becomes key 27
  // rather than being dropped.
  decoder.ExpectAnswer("");
  decoder.Feed("\x1b", keys);
  decoder.Flush(keys);
  EXPECT_EQ(Bytes(keys.begin(), keys.end()), (Bytes{27}));
}

}  // namespace
