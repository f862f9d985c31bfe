/*
 * Builds each message as "program: text" and writes it to standard error straight away, flushed,
 * or queues it while messages are held. ReleaseMessages writes the queue in order, and
 * HoldMessages also registers it to run at exit.
 */
#include "machine/messages.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pc {
namespace {

std::string program = "bandsweep";
bool holding = false;
std::vector<std::string> held;

void Write(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string Quoted(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      // Two hex digits from the byte's high and low nibbles: ESC (0x1b) gives 1 and b, so \x1b.
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    } else {
      quoted += c;  // UTF-8 and the rest as they are: the terminal shows them
    }
  }
  return quoted + '"';
}

std::string QuotedValue(std::string_view value) {
  if (value.size() <= kMostValueBytesShown) return Quoted(value);
  // Cut between characters, never inside one written in several UTF-8 bytes.
  size_t cut = kMostValueBytesShown;
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  // Here value[cut] starts a character, so the kept prefix ends on a whole one; a 50-byte ASCII
  // value keeps its first 40 bytes and gains "..." after the quote.
  return Quoted(value.substr(0, cut)) + "...";
}

void Message(std::string_view text) {
  std::string line = program;
  line += ": ";
  line += text;
  line += '\n';
  if (holding) {
    held.push_back(std::move(line));
  } else {
    Write(line);
  }
}

void SetMessageProgram(std::string_view name) { program = name; }

void HoldMessages() {
  // A second hold changes nothing, and the static flag makes sure ReleaseMessages is registered
  // with atexit at most once per process.
  if (holding) return;
  holding = true;
  static bool release_at_exit = false;  // a run may end with exit(), not through main
  if (!release_at_exit) {
    release_at_exit = true;
    std::atexit(ReleaseMessages);
  }
}

void ReleaseMessages() {
  holding = false;
  for (const std::string& line : held) Write(line);
  held.clear();
}

}  // namespace pc
