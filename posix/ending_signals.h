// The signals that end a process unless it handles them, and that it can handle: every program of
// ours tidies up on each of them (the terminal given back, unfinished outputs removed) before it
// ends as the signal would have ended it.
#pragma once

#include <csignal>

namespace posix {

// Besides these, the real-time signals, SIGRTMIN to SIGRTMAX, numbered at run time.
inline constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGIO,  SIGSYS, SIGPROF, SIGVTALRM,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Calls each(signal) for every ending signal, the real-time ones last.
template <typename Each>
void ForEachEndingSignal(Each each) {
  for (int signal_number : kEndingSignals) each(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    each(signal_number);
  }
}

}  // namespace posix
