/*
 * Reads a palette file's bytes as text and returns its colours, or a one-line failure.
 * ParsePalette refuses oversized input and splits the text into lines. The first line then picks
 * the reader: exactly "GIMP Palette" goes to Gimp, exactly "JASC-PAL" to Jasc, and anything else
 * to Hex, which also answers for a file of no known format. An empty result from any reader is
 * refused at the end.
 */
#include "tools/raw/quantise/palette_file.h"

#include <charconv>
#include <string>

#include "machine/messages.h"
#include "machine/vga.h"

namespace raw {
namespace {

using tools::Failure;
using tools::Outcome;

// Each reader refuses the colour after this many, so exactly 256 pass.
constexpr size_t kMostColours = 256;

// Splits on '\n' and drops one '\r' before it, so Windows line ends read alike; a final '\n' adds
// no empty line, but "a\n\nb" keeps its empty middle line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimmedStart(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// A component, 0 to 255 in decimal digits, taken from the front of s.
bool TakeComponent(std::string_view& s, uint8_t& component) {
  s = TrimmedStart(s);
  unsigned value = 0;
  // Leading blanks are skipped, but from_chars on an unsigned takes no sign, so "-1" and "+1"
  // fail, while "256" parses and is then refused by the range check.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end == s.data() || value > 255) return false;
  component = static_cast<uint8_t>(value);
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return true;
}

// "R G B" and then, where names are allowed, blanks and a name.
bool DecimalColour(std::string_view line, bool name_allowed, Rgb8& colour) {
  // "1,2,3" fails at the comma before green, and "1 2 3x" fails below because something other than
  // a blank follows the third number.
  if (!TakeComponent(line, colour.r) || !TakeComponent(line, colour.g) ||
      !TakeComponent(line, colour.b)) {
    return false;
  }
  if (line.empty()) return true;
  if (!IsBlank(line.front())) return false;
  // "255 0 0 Red" passes where a name is allowed and fails where it is not.
  return name_allowed || TrimmedStart(line).empty();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One optional '#', then exactly six hex digits; trailing blanks are dropped but leading ones are
// not, so " ff8000" is refused.
bool HexColour(std::string_view line, Rgb8& colour) {
  if (line.starts_with('#')) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (line.size() != 6) return false;
  uint8_t parts[3];
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(line[2 * i]), low = HexDigit(line[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    parts[i] = static_cast<uint8_t>(high * 16 + low);
  }
  colour = {parts[0], parts[1], parts[2]};
  return true;
}

Failure AtLine(size_t number, std::string_view line, std::string_view what) {
  return Failure{"line " + std::to_string(number) + ": " + pc::QuotedValue(line) + " " +
                 std::string(what)};
}

// Too many colours is said once, at the first one too many.
Failure TooMany(size_t number) {
  return Failure{"line " + std::to_string(number) + ": more than " + std::to_string(kMostColours) +
                 " colours"};
}

Outcome<std::vector<Rgb8>> Gimp(const std::vector<std::string_view>& lines) {
  std::vector<Rgb8> colours;
  // Index 0 is the header. Blank and '#' lines are skipped anywhere, but Name: and Columns: only
  // before the first colour and only at the very start of a line.
  for (size_t n = 1; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    const std::string_view trimmed = TrimmedStart(line);
    if (trimmed.empty() || trimmed.starts_with('#')) continue;
    if (colours.empty() && (line.starts_with("Name:") || line.starts_with("Columns:"))) continue;
    Rgb8 colour;
    if (!DecimalColour(line, true, colour)) {
      return AtLine(n + 1, line, "is not a colour (R G B, each from 0 to 255, and a name)");
    }
    // Checked before the append, so the 257th colour line is the one named.
    if (colours.size() == kMostColours) return TooMany(n + 1);
    colours.push_back(colour);
  }
  return colours;
}

Outcome<std::vector<Rgb8>> Jasc(const std::vector<std::string_view>& lines) {
  if (lines.size() < 2 || lines[1] != "0100") {
    return AtLine(2, lines.size() < 2 ? "" : lines[1], "is not 0100, a JASC palette's version");
  }
  const std::string_view count_line = lines.size() < 3 ? "" : lines[2];
  size_t count = 0;
  const auto [end, error] =
      std::from_chars(count_line.data(), count_line.data() + count_line.size(), count);
  // from_chars must consume the whole third line, so " 16" or "16 " is refused, as are 0 and
  // anything over 256.
  if (error != std::errc() || end != count_line.data() + count_line.size() || count == 0 ||
      count > kMostColours) {
    return AtLine(3, count_line, "is not a number of colours from 1 to 256");
  }
  std::vector<Rgb8> colours;
  for (size_t n = 3; n < lines.size(); ++n) {
    Rgb8 colour;
    // After the stated count only truly empty lines may follow; a line of blanks or an extra
    // colour is refused.
    if (colours.size() == count) {
      if (!lines[n].empty()) return AtLine(n + 1, lines[n], "follows the last of the colours");
      continue;
    }
    if (!DecimalColour(lines[n], false, colour)) {
      return AtLine(n + 1, lines[n], "is not a colour (R G B, each from 0 to 255)");
    }
    colours.push_back(colour);
  }
  // Too few colour lines has no single line at fault, so no line number is given.
  if (colours.size() < count) {
    return Failure{"holds " + std::to_string(colours.size()) + " colours, not the " +
                   std::to_string(count) + " its third line says"};
  }
  return colours;
}

Outcome<std::vector<Rgb8>> Hex(const std::vector<std::string_view>& lines) {
  std::vector<Rgb8> colours;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (TrimmedStart(lines[n]).empty()) continue;
    Rgb8 colour;
    if (!HexColour(lines[n], colour)) {
      // A first non-blank line that is no hex colour means the file matched none of the three
      // formats, so all three are named instead of one line.
      if (colours.empty()) {
        return Failure{
            "not a palette: a GIMP palette (.gpl), a JASC palette (.pal) or a .hex "
            "list of one RRGGBB a line"};
      }
      return AtLine(n + 1, lines[n], "is not a colour (RRGGBB in hexadecimal)");
    }
    if (colours.size() == kMostColours) return TooMany(n + 1);
    colours.push_back(colour);
  }
  return colours;
}

}  // namespace

Outcome<std::vector<Rgb8>> ParsePalette(std::span<const uint8_t> bytes) {
  // Checked before any splitting, which bounds the work for every input.
  if (bytes.size() > kMostPaletteBytes) {
    return Failure{"too long for a palette (" + std::to_string(bytes.size()) + " bytes; at most " +
                   std::to_string(kMostPaletteBytes) + ")"};
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<std::string_view> lines = Lines(text);
  // An empty file gives an empty list, refused below just like a GIMP file holding only its
  // header.
  Outcome<std::vector<Rgb8>> colours = lines.empty()
                                           ? Outcome<std::vector<Rgb8>>(std::vector<Rgb8>())
                                       : lines[0] == "GIMP Palette" ? Gimp(lines)
                                       : lines[0] == "JASC-PAL"     ? Jasc(lines)
                                                                    : Hex(lines);
  if (colours.ok() && colours.value().empty()) return Failure{"holds no colours"};
  return colours;
}

std::vector<Rgb8> NamedPalette(std::string_view name) {
  std::vector<Rgb8> colours;
  // Each default colour is widened through vga::Expand6To8; any other name gives an empty list.
  if (name == "vga") {
    for (const vga::Rgb6& c : vga::DefaultColours()) {
      colours.push_back(Rgb8{vga::Expand6To8(c.r), vga::Expand6To8(c.g), vga::Expand6To8(c.b)});
    }
  }
  return colours;
}

}  // namespace raw
