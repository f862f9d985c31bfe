#include "backends/live/key_translate.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace host {
namespace {

constexpr uint8_t kEscape = 0x1B;

// Scan codes of an extended key: alone, with Shift, with Ctrl, with Alt. 0: no code.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 23> kScanCodes = {{
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // Page Up
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // Page Down
    {0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x53, 0x93, 0xA3},  // Delete
    {0x00, 0x00, 0x8F, 0x00},  // keypad 5
}};

// Scan codes of the letter keys, a to z.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Code page 437 from 0x80 up, as Unicode.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

std::optional<uint8_t> AltScanCode(char32_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScanCodes[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScanCodes[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
  switch (c) {
    case '0':
      return 0x81;
    case '-':
      return 0x82;
    case '=':
      return 0x83;
    case '[':
      return 0x1A;
    case ']':
      return 0x1B;
    case ';':
      return 0x27;
    case '\'':
      return 0x28;
    case '`':
      return 0x29;
    case '\\':
      return 0x2B;
    case ',':
      return 0x33;
    case '.':
      return 0x34;
    case '/':
      return 0x35;
    case '\r':
      return 0x1C;
    case 0x08:
    case 0x7F:
      return 0x0E;  // Backspace
    case kEscape:
      return 0x01;
    default:
      return std::nullopt;
  }
}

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

// Length of the UTF-8 sequence a lead byte starts; 1 for a byte that starts none.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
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
  const auto first = static_cast<uint8_t>(bytes[0]);
  const size_t length = Utf8Length(first);
  if (length == 1) {
    // The Backspace key sends DEL on a terminal; the PC's gives 8. Other bytes are the key.
    keys.push_back(first == 0x7F ? 0x08 : first);
    return 1;
  }
  if (bytes.size() < length) return 0;
  char32_t code = first & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(bytes[k]);
    if ((next & 0xC0) != 0x80) {  // not UTF-8 after all: the byte as it is
      keys.push_back(first);
      return 1;
    }
    code = (code << 6) | (next & 0x3F);
  }
  keys.push_back(Cp437FromUnicode(code));
  return length;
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

void AppendExtendedKey(pc::KeyBuffer& keys, ExtendedKey key, Modifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<size_t>(key)];
  const uint8_t code = modifiers.alt     ? codes.alt
                       : modifiers.ctrl  ? codes.ctrl
                       : modifiers.shift ? codes.shift
                                         : codes.plain;
  if (code != 0) keys.insert(keys.end(), {kExtendedPrefix, code});
}

bool AppendAltKey(pc::KeyBuffer& keys, char32_t character) {
  const auto code = AltScanCode(character);
  if (!code) return false;
  keys.insert(keys.end(), {kExtendedPrefix, *code});
  return true;
}

uint8_t Cp437FromUnicode(char32_t character) {
  if (character < 0x80) return static_cast<uint8_t>(character);
  for (size_t k = 0; k < kCp437High.size(); ++k) {
    if (kCp437High[k] == character) return static_cast<uint8_t>(0x80 + k);
  }
  return '?';
}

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
