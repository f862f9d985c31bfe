// Every signal that ends the run gives the terminal back first, then ends it as that signal
// would; a signal ignored from the start stays ignored.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "backends/terminal/terminal_state.h"
#include "tests/support/pty_pair.h"

namespace {

constexpr char kUndo[] = "<undo>";

struct Ending {
  int status = 0;
  std::string written;
  bool settings_restored = false;
};

// In a child: the terminal in raw mode with an undo sequence, then the signal; the child's own
// way to end afterwards is exit status 7.
Ending RunChild(int sig, bool ignored_at_start, bool real_fault = false) {
  testing_support::PtyPair pty(80, 24);
  termios cooked{};
  tcgetattr(pty.slave(), &cooked);
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  tcsetattr(pty.slave(), TCSANOW, &cooked);

  const pid_t child = fork();
  if (child == 0) {
    if (ignored_at_start) std::signal(sig, SIG_IGN);
    host::TerminalEnterRaw(pty.slave());
    host::TerminalSetUndoSequence(pty.slave(), kUndo);
    if (real_fault) {
      // A page that may not be touched: a fault the processor raises, not one the compiler saw.
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile int*>(page) = 1;
    } else {
      raise(sig);
    }
    _exit(7);
  }
  Ending ending;
  waitpid(child, &ending.status, 0);
  ending.written = pty.Drain();
  termios after{};
  tcgetattr(pty.slave(), &after);
  ending.settings_restored = after.c_lflag == cooked.c_lflag && after.c_iflag == cooked.c_iflag &&
                             after.c_cc[VINTR] == cooked.c_cc[VINTR];
  return ending;
}

// Whether a signal's action in this process (and so in a child) is the default; a sanitizer
// build reports some faults with a handler of its own, which then ends the process its way.
bool DefaultAction(int sig) {
  struct sigaction action {};
  sigaction(sig, nullptr, &action);
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

TEST(EndingSignals, EachGivesTheTerminalBackAndEndsTheRunAsItWould) {
  std::vector<int> signals = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT,  SIGABRT, SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU, SIGXFSZ,
                              SIGIO,   SIGPWR,  SIGSTKFLT, SIGSEGV,  SIGBUS,  SIGFPE,
                              SIGILL,  SIGTRAP, SIGSYS,    SIGRTMIN, SIGRTMAX};
  for (int sig : signals) {
    const Ending ending = RunChild(sig, false);
    EXPECT_NE(ending.written.find(kUndo), std::string::npos) << strsignal(sig);
    EXPECT_TRUE(ending.settings_restored) << strsignal(sig);
    if (DefaultAction(sig)) {
      EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == sig)
          << strsignal(sig) << ": status " << ending.status;
    } else {
      EXPECT_FALSE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == 7) << strsignal(sig);
    }
  }
}

TEST(EndingSignals, ARealFaultGivesTheTerminalBackToo) {
  const Ending ending = RunChild(SIGSEGV, false, true);
  EXPECT_NE(ending.written.find(kUndo), std::string::npos);
  EXPECT_TRUE(ending.settings_restored);
  if (DefaultAction(SIGSEGV)) {
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGSEGV);
  }
}

TEST(EndingSignals, OneIgnoredFromTheStartStaysIgnored) {
  for (int sig : {SIGHUP, SIGUSR1}) {
    const Ending ending = RunChild(sig, true);
    EXPECT_TRUE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == 7) << strsignal(sig);
    EXPECT_EQ(ending.written.find(kUndo), std::string::npos) << strsignal(sig);
  }
}

}  // namespace
