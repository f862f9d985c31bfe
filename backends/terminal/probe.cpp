#include "backends/terminal/probe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "backends/terminal/terminal_state.h"

namespace host {
namespace {

// The text area's size in pixels (answered as ESC [ 4 ; height ; width t), then the primary
// device attributes (ESC [ ? attributes c), which every terminal of the VT100 line answers.
constexpr char kQuestions[] = "\x1b[14t\x1b[c";

// A control sequence introducer's parameters: digits and semicolons up to the final byte.
// Returns the position of the final byte, or npos when the text ends first.
size_t ParameterEnd(const std::string& bytes, size_t from) {
  size_t i = from;
  while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  return i < bytes.size() ? i : std::string::npos;
}

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers{0};
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

}  // namespace

bool TakeAnswers(std::string& bytes, TerminalAnswers& answers) {
  bool found_attributes = false;
  size_t i = 0;
  while ((i = bytes.find("\x1b[", i)) != std::string::npos) {
    const bool private_mark = i + 2 < bytes.size() && bytes[i + 2] == '?';
    const size_t start = i + 2 + (private_mark ? 1 : 0);
    const size_t end = ParameterEnd(bytes, start);
    if (end == std::string::npos) break;  // incomplete: more may come
    const std::vector<int> numbers = Numbers(bytes.substr(start, end - start));
    if (private_mark && bytes[end] == 'c') {
      answers.answered = true;
      for (size_t k = 1; k < numbers.size(); ++k) answers.sixel |= numbers[k] == 4;
      found_attributes = true;
    } else if (!private_mark && bytes[end] == 't' && numbers.size() == 3 && numbers[0] == 4) {
      answers.height_px = numbers[1];
      answers.width_px = numbers[2];
    } else {
      i = end;  // a typed key's sequence: leave it
      continue;
    }
    bytes.erase(i, end + 1 - i);
  }
  return found_attributes;
}

std::string TakeIncompleteTail(std::string& bytes) {
  const size_t start = bytes.rfind('\x1b');
  if (start == std::string::npos) return {};
  // ESC alone may start the answer as well as be the Escape key: the console's key decoder tells
  // which by what follows.
  size_t i = start + 1;
  if (i < bytes.size() && bytes[i] != '[') return {};
  ++i;
  if (i < bytes.size() && bytes[i] == '?') ++i;
  if (i < bytes.size() && ParameterEnd(bytes, i) != std::string::npos) return {};
  std::string tail = bytes.substr(start);
  bytes.erase(start);
  return tail;
}

TerminalAnswers AskTerminal(int tty_fd, int keys_fd, int timeout_ms) {
  TerminalAnswers answers;
  if (!TerminalWrite(tty_fd, kQuestions, sizeof kQuestions - 1)) return answers;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string bytes;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{keys_fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[256];
    const ssize_t got = read(keys_fd, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
    if (TakeAnswers(bytes, answers)) break;
  }
  if (!answers.answered) answers.pending = TakeIncompleteTail(bytes);
  answers.keys = std::move(bytes);
  return answers;
}

}  // namespace host
