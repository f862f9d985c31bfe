#include "backends/terminal/key_decoder.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "backends/keyboard/code_page_437.h"
#include "backends/keyboard/pc_keys.h"

namespace host {
namespace {

constexpr uint8_t kEscape = 0x1B;

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Modifiers ModifiersFromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

// The key of a "CSI n ~" sequence.
std::optional<ExtendedKey> TildeKey(int n) {
  using enum ExtendedKey;
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
      return kF1;
    case 12:
      return kF2;
    case 13:
      return kF3;
    case 14:
      return kF4;
    case 15:
      return kF5;
    case 17:
      return kF6;
    case 18:
      return kF7;
    case 19:
      return kF8;
    case 20:
      return kF9;
    case 21:
      return kF10;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return std::nullopt;
  }
}

// The key of a sequence ending in a letter (CSI A, SS3 P, ...).
std::optional<ExtendedKey> LetterKey(char final_byte) {
  using enum ExtendedKey;
  switch (final_byte) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'E':
      return kCentre;
    case 'F':
      return kEnd;
    case 'H':
      return kHome;
    case 'P':
      return kF1;
    case 'Q':
      return kF2;
    case 'R':
      return kF3;
    case 'S':
      return kF4;
    default:
      return std::nullopt;
  }
}

// The character a keypad key sends in the terminal's application mode (SS3 p is keypad 0, ...).
std::optional<uint8_t> KeypadCharacter(char final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y') return static_cast<uint8_t>('0' + (final_byte - 'p'));
  switch (final_byte) {
    case 'M':
      return '\r';
    case 'X':
      return '=';
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    default:
      return std::nullopt;
  }
}

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 10000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// A control sequence: ESC [, parameter bytes, intermediate bytes, one final byte. The Linux
// console's F1-F5 are ESC [ [ A to E.
void DeliverControlSequence(std::string_view parameters, char final_byte, pc::KeyBuffer& keys) {
  const std::vector<int> numbers = Parameters(parameters);
  const Modifiers modifiers = ModifiersFromParameter(numbers.size() > 1 ? numbers[1] : 0);
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    Modifiers with = modifiers;  // the rxvt family marks Ctrl and Shift in the final byte
    with.ctrl |= final_byte == '^' || final_byte == '@';
    with.shift |= final_byte == '$' || final_byte == '@';
    if (const auto key = TildeKey(numbers[0])) AppendExtendedKey(keys, *key, with);
  } else if (final_byte == 'Z') {
    keys.insert(keys.end(), {kExtendedPrefix, 0x0F});  // Shift+Tab
  } else if (const auto key = LetterKey(final_byte)) {
    AppendExtendedKey(keys, *key, modifiers);
  }
  // Anything else (a report the terminal sent, a key the PC does not have) gives no key.
}

// What decoding one key found besides keys.
struct Found {
  bool overlong = false;       // a control sequence too long for a key: drop its rest
  bool device_answer = false;  // the terminal's device attributes (ESC [ ? ... c)
};

constexpr bool IsParameterByte(char c) { return c >= 0x20 && c <= 0x3F; }
constexpr bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

// Each decoder below takes one key at the front of bytes into keys and returns how many bytes it
// took, or 0 when the bytes end before the key does.

// A plain character: one byte, or a UTF-8 sequence the code page has a character for.
size_t DecodeCharacter(std::string_view bytes, pc::KeyBuffer& keys) {
  // The Backspace key sends DEL on a terminal; the PC's gives 8. Other bytes are the key.
  if (static_cast<uint8_t>(bytes[0]) == 0x7F) {
    keys.push_back(0x08);
    return 1;
  }
  const Cp437Character character = Cp437FromUtf8(bytes);
  if (character.length != 0) keys.push_back(character.code);
  return character.length;
}

// ESC [ ...: a control sequence, or the Linux console's ESC [ [ for F1-F5.
size_t DecodeControlSequence(std::string_view bytes, pc::KeyBuffer& keys, Found& found) {
  if (bytes.size() < 3) return 0;
  if (bytes[2] == '[') {
    if (bytes.size() < 4) return 0;
    if (bytes[3] >= 'A' && bytes[3] <= 'E') {
      AppendExtendedKey(keys, static_cast<ExtendedKey>(bytes[3] - 'A'));
    }
    return 4;
  }
  const size_t limit = std::min(bytes.size(), TerminalKeyDecoder::kMaxSequenceLength);
  size_t end = 2;
  while (end < limit && IsParameterByte(bytes[end])) ++end;
  if (end == TerminalKeyDecoder::kMaxSequenceLength) {
    found.overlong = true;
    return end;
  }
  if (end == bytes.size()) return 0;
  if (IsFinalByte(bytes[end])) {
    const std::string_view parameters = bytes.substr(2, end - 2);
    found.device_answer = bytes[end] == 'c' && parameters.starts_with('?');
    DeliverControlSequence(parameters, bytes[end], keys);
  }
  return end + 1;  // a malformed sequence is dropped up to the byte that broke it
}

// ESC O ...: the keypad and the function keys in application mode.
size_t DecodeSingleShift(std::string_view bytes, pc::KeyBuffer& keys, Found& found) {
  const size_t limit = std::min(bytes.size(), TerminalKeyDecoder::kMaxSequenceLength);
  size_t end = 2;
  while (end < limit && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  if (end == TerminalKeyDecoder::kMaxSequenceLength) {
    found.overlong = true;
    return end;
  }
  if (end == bytes.size()) return 0;
  const char final_byte = bytes[end];
  if (const auto key = LetterKey(final_byte)) {
    AppendExtendedKey(keys, *key, ModifiersFromParameter(Parameters(bytes.substr(2, end - 2))[0]));
  } else if (const auto character = KeypadCharacter(final_byte)) {
    keys.push_back(*character);
  }
  return end + 1;
}

size_t DecodeOne(std::string_view bytes, pc::KeyBuffer& keys, Found& found) {
  if (static_cast<uint8_t>(bytes[0]) != kEscape) return DecodeCharacter(bytes, keys);
  if (bytes.size() < 2) return 0;
  const char second = bytes[1];
  if (second == '[') return DecodeControlSequence(bytes, keys, found);
  if (second == 'O') return DecodeSingleShift(bytes, keys, found);
  // ESC with another key is what a terminal sends for Alt with that key.
  if (second != kEscape && AppendAltKey(keys, static_cast<uint8_t>(second))) return 2;
  keys.push_back(kEscape);
  return 1;
}

}  // namespace

void TerminalKeyDecoder::Feed(std::string_view bytes, pc::KeyBuffer& keys) {
  pending_.append(bytes);
  size_t at = 0;
  while (at < pending_.size()) {
    if (skipping_) {
      // The rest of an overlong sequence: its parameters, then its final byte.
      while (at < pending_.size() && IsParameterByte(pending_[at])) ++at;
      if (at == pending_.size()) break;
      if (IsFinalByte(pending_[at])) ++at;
      skipping_ = false;
      continue;
    }
    Found found;
    const size_t used = DecodeOne(std::string_view(pending_).substr(at), keys, found);
    if (used == 0) break;
    at += used;
    skipping_ = found.overlong;
    if (found.device_answer) answer_expected_ = false;
  }
  pending_.erase(0, at);
}

int TerminalKeyDecoder::RestWaitMs() const {
  // The start of an answer: ESC, ESC [, ESC [ ?, then digits and semicolons.
  const auto may_be_answer = [this] {
    if (pending_.empty() || pending_[0] != kEscape) return false;
    for (size_t k = 1; k < pending_.size(); ++k) {
      const char c = pending_[k];
      const bool fits = k == 1   ? c == '['
                        : k == 2 ? c == '?' || (c >= '0' && c <= '9') || c == ';'
                                 : (c >= '0' && c <= '9') || c == ';';
      if (!fits) return false;
    }
    return true;
  };
  return answer_expected_ && may_be_answer() ? kAnswerRestWaitMs : kRestWaitMs;
}

void TerminalKeyDecoder::ExpectAnswer(std::string_view started) {
  answer_expected_ = true;
  pending_.append(started);
}

void TerminalKeyDecoder::Flush(pc::KeyBuffer& keys) {
  skipping_ = false;  // what comes after a pause is new
  if (pending_.empty()) return;
  const auto first = static_cast<uint8_t>(pending_[0]);
  if (first != kEscape) {
    keys.push_back('?');  // a character cut short
  } else if (pending_.size() == 1) {
    keys.push_back(kEscape);  // the Escape key alone
  } else if (pending_.size() == 2) {
    // ESC [ or ESC O with nothing after it: Alt with [ or O.
    if (!AppendAltKey(keys, static_cast<uint8_t>(pending_[1]))) {
      keys.insert(keys.end(), {kEscape, static_cast<uint8_t>(pending_[1])});
    }
  }
  // A longer sequence cut short is no key.
  pending_.clear();
}

}  // namespace host
