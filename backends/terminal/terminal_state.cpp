#include "backends/terminal/terminal_state.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "posix/ending_signals.h"

namespace host {
namespace {

// Everything here is read by signal handlers: plain data written before it is published through
// a lock-free atomic, and only async-signal-safe calls on the handlers' paths.
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<int> have_saved{0};  // saved and raw are valid
int saved_fd = -1;
termios saved{};
termios raw{};

std::atomic<int> undo_fd{-1};
char undo_text[256] = {};
std::atomic<int> undo_length{0};

std::atomic<int> handed_back{0};  // the terminal was given back by a stop and not yet retaken
std::atomic<int> hand_backs{0};   // how many times, for writes that a stop cut short
std::atomic<int> changes{0};
int change_pipe[2] = {-1, -1};

bool handlers_installed = false;

constexpr int kJobSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// What each ending signal did before the handler took it over: the default, or a handler of
// whoever was there first (a sanitizer's fault report), which still gets its turn.
struct sigaction previous_action[NSIG];
// Signals the run caught, for EndingSignalPending.
sigset_t caught_ending_signals;
// Blocked while a handler runs: one handler at a time, a second signal waits for the first.
sigset_t handler_mask;

// A stack for the handlers, so that a stack overflow (SIGSEGV) still gives the terminal back.
alignas(16) char handler_stack[64 * 1024];

// Every signal that ends the process (posix/ending_signals.h) but SIGPIPE, which the console
// ignores: it loses such output.
template <typename Each>
void ForEachEndingSignal(Each each) {
  posix::ForEachEndingSignal([&](int sig) {
    if (sig != SIGPIPE) each(sig);
  });
}

// A terminal that has stopped reading (its output held, or its far end gone quiet) must not keep
// a dying process alive: handlers give the undo bytes this long to leave. Long enough for a
// terminal held by hand (Ctrl-S, a scroll-back view) to be let go, and the screen given back.
constexpr int kHandlerWriteMs = 3000;

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Async-signal-safe: writes with the descriptor non-blocking, waiting at most limit_ms in all, by
// the clock: a terminal that says it has room and then takes nothing (its output stopped) makes
// the wait sleep rather than spin through its slices at once.
void WriteWithin(int fd, const char* text, size_t length, int limit_ms) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  constexpr int kSliceMs = 20;
  const long long give_up_at = MonotonicMs() + limit_ms;
  while (length > 0) {
    const ssize_t n = write(fd, text, length);
    if (n > 0) {
      text += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && MonotonicMs() < give_up_at) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, kSliceMs) != 0) {
        const timespec slice{0, kSliceMs * 1000000L};
        nanosleep(&slice, nullptr);
      }
      continue;
    }
    break;
  }
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
}

// Whether the terminal on fd is this process group's to use; a terminal that cannot tell (hung
// up, or none) counts as ours, since nothing can be taken from anyone there.
bool InForeground(int fd) {
  if (fd < 0) return true;
  const pid_t foreground = tcgetpgrp(fd);
  return foreground == -1 || foreground == getpgrp();
}

// A signal that ends the run is waiting (a shell's kill of a stopped job comes with a continue).
bool EndingSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&caught_ending_signals, sig) == 1 && sigismember(&pending, sig) == 1) {
      return true;
    }
  }
  return false;
}

// Returns whether there was anything to give back. In a handler the write is bounded in time;
// on a normal end it waits for the terminal like any other output.
bool RestoreNow(bool in_handler = true) {
  bool gave_back = false;
  const int length = undo_length.load();
  const int fd = undo_fd.load();
  // A run in the background gave the terminal back when it was stopped; touching it now would
  // only stop the process again (SIGTTOU) instead of letting it end.
  if (in_handler && !InForeground(have_saved.load() ? saved_fd : fd)) return false;
  if (length > 0 && fd >= 0) {
    if (in_handler) {
      WriteWithin(fd, undo_text, static_cast<size_t>(length), kHandlerWriteMs);
    } else {
      TerminalWrite(fd, undo_text, static_cast<size_t>(length));
    }
    gave_back = true;
  }
  // TCSANOW: waiting for the output to drain could wait for ever on a terminal that stopped.
  if (have_saved.load()) {
    tcsetattr(saved_fd, TCSANOW, &saved);
    gave_back = true;
  }
  return gave_back;
}

void RestoreAtExit() { RestoreNow(false); }

void Poke() {
  if (change_pipe[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(change_pipe[1], &byte, 1);
}

// After a stop: the shell may have put its own settings in place, and whatever it printed
// landed on our screen.
void Resume() {
  // Continued in the background (bg): the terminal is not ours to take, and drawing would land on
  // the shell's screen. Stay stopped until brought to the foreground, unless a signal that ends
  // the run is waiting: then its handler, next, ends the run without touching the terminal.
  while (have_saved.load() && !InForeground(saved_fd)) {
    if (EndingSignalPending()) return;
    kill(getpid(), SIGSTOP);
  }
  if (have_saved.load()) tcsetattr(saved_fd, TCSANOW, &raw);
  const int mask = kTerminalContinued | (handed_back.exchange(0) ? kTerminalHandedBack : 0);
  changes.fetch_or(mask);
  Poke();
}

// Returns false when the signal cannot be handled (one a debugger or valgrind keeps for itself).
bool Handle(int sig, void (*handler)(int), struct sigaction* previous = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handler_mask;
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  return sigaction(sig, &action, previous) == 0;
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEndingSignal(int sig) {
  RestoreNow();
  // End of the same signal, so the parent sees how the run ended. A fault raised by an
  // instruction comes back when the handler returns, now to the action that was there before.
  sigaction(sig, &previous_action[sig], nullptr);
  Unblock(sig);
  raise(sig);
}

void UseHandlerStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t stack{};
  stack.ss_sp = handler_stack;
  stack.ss_size = sizeof handler_stack;
  sigaltstack(&stack, nullptr);
}

// The suspend key or a job-control stop: hand the terminal back, stop as the default action
// would, and take the terminal again when continued.
void OnStop(int sig) {
  const int saved_errno = errno;
  if (RestoreNow()) {
    handed_back.store(1);
    hand_backs.fetch_add(1);
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(sig, &action, nullptr);
  Unblock(sig);
  raise(sig);  // stops here; in an orphaned process group the stop is discarded and we go on
  Handle(sig, OnStop);
  Resume();
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  Resume();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  changes.fetch_or(kTerminalResized);
  Poke();
  errno = saved_errno;
}

void InstallHandlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  UseHandlerStack();
  sigemptyset(&handler_mask);
  ForEachEndingSignal([](int sig) { sigaddset(&handler_mask, sig); });
  for (int sig : kJobSignals) sigaddset(&handler_mask, sig);
  sigemptyset(&caught_ending_signals);
  ForEachEndingSignal([](int sig) {
    // A signal ignored from the start (nohup's SIGHUP) ends nothing and stays ignored.
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    if (Handle(sig, OnEndingSignal, &previous_action[sig])) {
      sigaddset(&caught_ending_signals, sig);
    }
  });
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  std::atexit(RestoreAtExit);
}

}  // namespace

void TerminalEnterRaw(int fd) {
  if (have_saved.load() || !isatty(fd) || tcgetattr(fd, &saved) != 0) return;
  raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  // Ctrl-C and Ctrl-\ reach the program as keys; Ctrl-Z stays the suspend key.
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  saved_fd = fd;
  InstallHandlers();
  have_saved.store(1);
  tcsetattr(fd, TCSADRAIN, &raw);
}

void TerminalSetUndoSequence(int tty_fd, const char* text) {
  InstallHandlers();
  // Unpublish first, so a handler never writes a half-copied text.
  undo_length.store(0);
  const size_t length = std::min(std::strlen(text), sizeof undo_text - 1);
  std::memcpy(undo_text, text, length);
  undo_fd.store(tty_fd);
  undo_length.store(static_cast<int>(length));
}

void TerminalRestore() {
  RestoreNow(false);
  have_saved.store(0);
  undo_length.store(0);
}

void TerminalWatchChanges() {
  InstallHandlers();
  if (change_pipe[0] >= 0) return;
  if (pipe2(change_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    change_pipe[0] = change_pipe[1] = -1;
  }
  Handle(SIGWINCH, OnResize);
}

int TerminalChangeFd() { return change_pipe[0]; }

int TerminalTakeChanges() {
  // Drain before taking: a signal in between leaves a byte behind (a spare wake-up), never a
  // change without one.
  char bytes[64];
  if (change_pipe[0] >= 0) {
    while (read(change_pipe[0], bytes, sizeof bytes) > 0) {
    }
  }
  return changes.exchange(0);
}

bool TerminalWrite(int fd, const char* text, size_t length) {
  const int hand_backs_before = hand_backs.load();
  while (length > 0) {
    // Stopped and continued in the middle: the rest belonged to a screen that is gone.
    if (hand_backs.load() != hand_backs_before) return true;
    const ssize_t n = write(fd, text, length);
    if (n > 0) {
      text += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace host
