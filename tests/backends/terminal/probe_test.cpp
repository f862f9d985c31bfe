// Asking the terminal what it can do, with the user typing at the same time.
#include "backends/terminal/probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/pty_pair.h"

namespace {

using host::TakeAnswers;
using host::TerminalAnswers;

// TakeAnswers removes complete answers from bytes in place and reports whether it found any. A
// device-attributes reply sets sixel only when one attribute is exactly 4, so 64 does not count.
// "\x1b[4;480;800t" gives height 480 and width 800. Key sequences and incomplete answers stay in
// bytes.
TEST(TakeAnswers, FindsTheAnswersAndLeavesTheKeys) {
  struct Case {
    std::string bytes;
    bool found, sixel;
    int width_px, height_px;
    std::string left;
  };
  for (const Case& c : std::vector<Case>{
           {"\x1b[?62;4;22c", true, true, 0, 0, ""},
           {"\x1b[?1;2c", true, false, 0, 0, ""},
           {"\x1b[?64c", true, false, 0, 0, ""},  // attribute 64, not 4
           {"a\x1b[4;480;800t\x1b[?62;4cb", true, true, 800, 480, "ab"},
           {"\x1b[A\x1b[?6c\x1b[15~", true, false, 0, 0,
            "\x1b[A\x1b[15~"},                                // cursor and F5 keys stay
           {"\x1b[?62;4", false, false, 0, 0, "\x1b[?62;4"},  // not all there yet
           {"x\x1b", false, false, 0, 0, "x\x1b"},
       }) {
    std::string bytes = c.bytes;
    TerminalAnswers answers;
    EXPECT_EQ(TakeAnswers(bytes, answers), c.found) << c.bytes;
    EXPECT_EQ(answers.sixel, c.sixel) << c.bytes;
    EXPECT_EQ(answers.width_px, c.width_px) << c.bytes;
    EXPECT_EQ(answers.height_px, c.height_px) << c.bytes;
    EXPECT_EQ(bytes, c.left) << c.bytes;
  }
}

// TakeIncompleteTail removes a trailing prefix that could still grow into an answer and returns
// it. A finished key sequence or a plain character leaves the tail empty.
TEST(TakeIncompleteTail, HoldsOnlyWhatMayStillBecomeAnAnswer) {
  struct Case {
    std::string bytes, tail, left;
  };
  for (const Case& c : std::vector<Case>{
           {"ab\x1b[?62;", "\x1b[?62;", "ab"},
           {"ab\x1b[", "\x1b[", "ab"},
           {"ab\x1b", "\x1b", "ab"},  // the Escape key or the answer: what follows tells
           {"\x1b[A", "", "\x1b[A"},
           {"q", "", "q"},
       }) {
    std::string bytes = c.bytes;
    EXPECT_EQ(host::TakeIncompleteTail(bytes), c.tail);
    EXPECT_EQ(bytes, c.left);
  }
}

// The bytes typed into the pty play the terminal's side. AskTerminal writes two questions to the
// slave and reads back the answers. The typed bytes around them are collected, in order, as keys.
TEST(AskTerminal, ReadsTheAnswersAndHandsOnWhatWasTyped) {
  testing_support::PtyPair pty(80, 24);
  ASSERT_TRUE(pty.ok());
  // Typed before the answer, then the answer, then typed after it.
  pty.Type("ab\x1b[4;480;800t\x1b[?62;4;22cxy");
  const TerminalAnswers answers = host::AskTerminal(pty.slave(), pty.slave(), 5000);
  EXPECT_TRUE(answers.answered);
  EXPECT_TRUE(answers.sixel);
  EXPECT_EQ(answers.width_px, 800);
  EXPECT_EQ(answers.height_px, 480);
  EXPECT_EQ(answers.keys, "abxy");
  EXPECT_EQ(pty.Drain(), "\x1b[14t\x1b[c") << "the questions went to the terminal";
}

// The typed bytes hold only a partial answer, so AskTerminal gives up after its 200 ms limit. "k"
// is kept as a key, and the partial answer is returned in pending so a later read can finish it.
// The five-second bound only checks that the call did not hang.
TEST(AskTerminal, ATerminalThatDoesNotAnswerCostsOnlyTheTimeLimit) {
  testing_support::PtyPair pty(80, 24);
  ASSERT_TRUE(pty.ok());
  pty.Type("k\x1b[?62;");
  const auto start = std::chrono::steady_clock::now();
  const TerminalAnswers answers = host::AskTerminal(pty.slave(), pty.slave(), 200);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(answers.answered);
  EXPECT_EQ(answers.keys, "k");
  EXPECT_EQ(answers.pending, "\x1b[?62;") << "a late answer's start is held back";
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
