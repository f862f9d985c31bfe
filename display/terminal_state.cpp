/*
 * Saves the terminal's line settings before switching it to raw mode, and puts them back, after
 * writing any undo bytes, on TerminalRestore, at exit, or when an ending or stopping signal
 * arrives. Handlers read the file-scope variables below, so these are plain data. Handlers are
 * installed once, on the first call to either setter. SIGCONT puts raw mode back after a stop.
 */
#include "display/terminal_state.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

// Written from signal handlers: plain data only.
volatile sig_atomic_t have_saved = 0;
int saved_fd = -1;
termios saved{};
termios raw{};
int undo_fd = -1;
char undo_text[256] = {};
volatile sig_atomic_t undo_length = 0;
bool handlers_installed = false;

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, text, length);
    // A zero or failed write gives up rather than retry, since this runs inside signal handlers.
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void RestoreNow() {
  if (undo_length > 0 && undo_fd >= 0) WriteAll(undo_fd, undo_text, undo_length);
  if (have_saved) tcsetattr(saved_fd, TCSADRAIN, &saved);
}

void ReapplyRaw() {
  if (have_saved) tcsetattr(saved_fd, TCSADRAIN, &raw);
}

void OnFatalSignal(int sig) {
  RestoreNow();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl-Z from another terminal or a job-control stop: hand the terminal back while stopped.
void OnStop(int sig) {
  RestoreNow();
  signal(sig, SIG_DFL);
  // The default SIGTSTP action is restored here, and OnContinue puts this handler back on resume.
  raise(SIGSTOP);
}

void OnContinue(int) {
  signal(SIGTSTP, OnStop);
  ReapplyRaw();
}

void InstallHandlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) signal(sig, OnFatalSignal);
  signal(SIGTSTP, OnStop);
  signal(SIGCONT, OnContinue);
  std::atexit(RestoreNow);
}

}  // namespace

void TerminalEnterRaw(int fd) {
  if (have_saved || !isatty(fd) || tcgetattr(fd, &saved) != 0) return;
  raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  saved_fd = fd;
  InstallHandlers();
  // have_saved is set only after the handlers exist and before the switch, so any signal after the
  // switch finds settings to restore.
  have_saved = 1;
  tcsetattr(fd, TCSADRAIN, &raw);
}

void TerminalSetUndoSequence(int tty_fd, const char* text) {
  InstallHandlers();
  // The length is zeroed before the copy and set after it, so a handler firing meanwhile writes
  // nothing rather than half-copied text.
  undo_length = 0;
  const size_t length = std::min(std::strlen(text), sizeof undo_text - 1);
  std::memcpy(undo_text, text, length);
  undo_fd = tty_fd;
  undo_length = static_cast<sig_atomic_t>(length);
}

void TerminalRestore() {
  RestoreNow();
  // Clearing both flags makes later calls, from atexit or signals, do nothing.
  have_saved = 0;
  undo_length = 0;
}

}  // namespace pc
