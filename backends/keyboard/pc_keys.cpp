#include "backends/keyboard/pc_keys.h"

#include <array>
#include <optional>

namespace host {
namespace {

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
    case 0x1B:      // Escape
      return 0x01;
    default:
      return std::nullopt;
  }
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

}  // namespace host
