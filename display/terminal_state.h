// Keeps the user's terminal as it was found: its line settings, and whatever a back end has to
// write to undo its own changes (leave the alternate screen, show the cursor). Restored on a
// normal end, on exit(), and on the signals that end or stop the process.
#pragma once

namespace pc {

// Puts the terminal on fd into raw mode for single keys: no echo, no line editing, and no signal
// keys, so Ctrl-C is an ordinary key. Does nothing when fd is not a terminal.
void TerminalEnterRaw(int fd);

// Bytes written to the terminal (through tty_fd) when it is restored; at most 255 bytes, copied.
// An empty text clears it.
void TerminalSetUndoSequence(int tty_fd, const char* text);

// Puts everything back. Safe to call more than once, and from a signal handler.
void TerminalRestore();

}  // namespace pc
