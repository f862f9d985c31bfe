// Keys as a Unix terminal sends them, turned into the PC's key codes (backends/keyboard/).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "machine/back_end.h"

namespace host {

// Turns the bytes a terminal sends for typed keys into the PC's key codes: UTF-8 characters into
// code page 437, escape sequences (ESC [ A, ESC O P, ESC [ 1 5 ~, with or without modifiers) into
// extended keys, ESC with a character into Alt with it, and the Backspace key's DEL into the PC's
// 8. A sequence cut short by the end of the bytes fed so far is held until more bytes come or
// Flush() is called. Answers the terminal sends to questions (its device attributes, its size)
// are no keys. Decoding takes time linear in the bytes fed: a control sequence longer than any
// key's or answer's is dropped, up to and including its final byte, without being held.
class TerminalKeyDecoder {
 public:
  // Longer than any key's sequence and any answer the display asks for.
  static constexpr size_t kMaxSequenceLength = 64;
  // How long the rest of a key's sequence may take to arrive after its first bytes...
  static constexpr int kRestWaitMs = 50;
  // ...and the rest of the terminal's answer, which may come over a slow link in pieces.
  static constexpr int kAnswerRestWaitMs = 1000;

  void Feed(std::string_view bytes, pc::KeyBuffer& keys);

  // Whether a cut-short sequence is held back (or an overlong one is being dropped).
  bool Pending() const { return !pending_.empty() || skipping_; }

  // How long the held sequence may wait for its rest before Flush: longer while the terminal's
  // answer to the device attributes is awaited and the held bytes may be its start.
  int RestWaitMs() const;

  // The terminal was asked for its device attributes, and the answer has not come (started: the
  // bytes of it that came so far). Until it comes, however late and however cut, it is no key.
  void ExpectAnswer(std::string_view started);
  bool AnswerExpected() const { return answer_expected_; }

  // No more bytes are coming for the held sequence (it was the Escape key alone, say): its bytes
  // are delivered as they are.
  void Flush(pc::KeyBuffer& keys);

 private:
  std::string pending_;
  bool skipping_ = false;  // inside an overlong sequence, dropping it up to its final byte
  bool answer_expected_ = false;
};

}  // namespace host
