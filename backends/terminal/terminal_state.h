// Keeps the user's terminal as it was found: its line settings, and whatever a back end has to
// write to undo its own changes (leave the alternate screen, show the cursor). Restored on a
// normal end, on exit(), and on the signals that end or stop the process; taken again when a
// stopped process is continued.
#pragma once

#include <cstddef>

namespace host {

// Puts the terminal on fd into raw mode for single keys: no echo, no line editing, and no
// interrupt or quit key, so Ctrl-C is an ordinary key. The suspend key (Ctrl-Z) still stops the
// run, which hands the terminal back while stopped. Does nothing when fd is not a terminal.
void TerminalEnterRaw(int fd);

// Bytes written to the terminal (through tty_fd) when it is restored; at most 255 bytes, copied.
// An empty text clears it.
void TerminalSetUndoSequence(int tty_fd, const char* text);

// Puts everything back. Safe to call more than once, and from a signal handler.
void TerminalRestore();

// What happened to the terminal behind a display's back, as a mask.
enum TerminalChange : int {
  kTerminalResized = 1,     // the window has a new size
  kTerminalContinued = 2,   // the process was stopped and continued: the screen may be spoilt
  kTerminalHandedBack = 4,  // ...and the undo sequence was written while it was stopped
};

// Starts watching for size changes and continues. Idempotent.
void TerminalWatchChanges();

// Becomes readable when a change is waiting, so a display can wait on it together with the keys.
// -1 before TerminalWatchChanges.
int TerminalChangeFd();

// The changes since the last call, as a mask of TerminalChange; clears them.
int TerminalTakeChanges();

// Writes all of text to fd, retrying after signals. Returns false if the terminal refused it. If
// the process is stopped meanwhile and hands the terminal back, the rest is dropped: it would land
// on the user's own screen, and whoever draws redraws after the continue anyway.
bool TerminalWrite(int fd, const char* text, size_t length);

}  // namespace host
