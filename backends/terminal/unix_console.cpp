#include "backends/terminal/unix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "backends/terminal/terminal_state.h"

namespace host {
namespace {

constexpr char kClearAndHome[] = "\x1b[H\x1b[2J";

// Only the controlling terminal tells its foreground process group; any other fails (ENOTTY).
bool IsControllingTerminal(int fd) { return tcgetpgrp(fd) != -1; }

// A standard stream that was closed at start gets /dev/null: a closed input has ended, a closed
// output takes nothing. Without this, the terminal opened next would become "standard input".
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null_fd = open("/dev/null", O_RDWR);  // takes the lowest free number: fd
      if (null_fd >= 0 && null_fd != fd) close(null_fd);
    }
  }
}

}  // namespace

UnixConsole::UnixConsole() {
  OpenClosedStandardStreams();
  // A closed pipe on standard output must not kill the run before the terminal is restored.
  std::signal(SIGPIPE, SIG_IGN);
  stdout_is_terminal_ = isatty(STDOUT_FILENO) != 0;
  stdin_is_terminal_ = isatty(STDIN_FILENO) != 0;
  // On the console every write shows at once; into a file the bytes wait for the end of the run.
  if (stdout_is_terminal_) std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Read and write: a display asks the terminal what it can do and reads the answer.
  tty_fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  keys_from_terminal_ = stdin_is_terminal_ && tty_fd_ >= 0 && IsControllingTerminal(STDIN_FILENO);
  if (stdin_is_terminal_) TerminalEnterRaw(STDIN_FILENO);
}

UnixConsole::~UnixConsole() {
  std::fflush(stdout);
  TerminalRestore();
  if (tty_fd_ >= 0) close(tty_fd_);
}

void UnixConsole::ClearScreen() {
  if (tty_fd_ < 0) return;
  // Nothing can be done about a terminal that does not take the bytes.
  TerminalWrite(tty_fd_, kClearAndHome, sizeof kClearAndHome - 1);
}

void UnixConsole::WriteStdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void UnixConsole::TextModeSet() { ClearScreen(); }

bool UnixConsole::WaitKeys(pc::KeyBuffer& keys, int timeout_ms) {
  if (input_ended_) return false;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&p, 1, timeout_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  // From a terminal one key may come as several bytes; from a pipe or file, read exactly one byte
  // per wait, so that whatever follows is left for whoever reads the input next.
  uint8_t bytes[64];
  const ssize_t got = read(STDIN_FILENO, bytes, stdin_is_terminal_ ? sizeof bytes : 1);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (got <= 0) {
    input_ended_ = true;
    return false;
  }
  if (!stdin_is_terminal_) {
    keys.insert(keys.end(), bytes, bytes + got);
    return true;
  }
  // The terminal sends cursor and function keys as sequences: they become the PC's codes. A
  // sequence cut short has its rest on the way, or was the Escape key alone.
  key_decoder_.Feed({reinterpret_cast<const char*>(bytes), static_cast<size_t>(got)}, keys);
  while (key_decoder_.Pending()) {
    pollfd rest{STDIN_FILENO, POLLIN, 0};
    const ssize_t more =
        poll(&rest, 1, key_decoder_.RestWaitMs()) > 0 ? read(STDIN_FILENO, bytes, sizeof bytes) : 0;
    if (more <= 0) {
      key_decoder_.Flush(keys);
      break;
    }
    key_decoder_.Feed({reinterpret_cast<const char*>(bytes), static_cast<size_t>(more)}, keys);
  }
  return true;
}

}  // namespace host
