// Keys as the PC's getch delivers them, from whatever keyboard the platform has. A character key
// gives one byte. An extended key (cursor keys, F1-F12, Home, End, Page Up/Down, Insert, Delete,
// Alt with a letter) gives two: 0, then the key's scan code, so the second byte satisfies the next
// getch. A modifier key alone gives nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The PC's character set (code page 437) for a Unicode character; '?' for one it lacks.
uint8_t Cp437FromUnicode(char32_t character);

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
