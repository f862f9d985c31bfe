// Asking the terminal what it can do: its device attributes (does it draw sixel images?) and the
// size of its text area in pixels. The answers come back through the terminal's input, among
// whatever the user types meanwhile; typed bytes are handed on as keys, never lost.
#pragma once

#include <string>

namespace host {

struct TerminalAnswers {
  bool answered = false;            // the device attributes came back in time
  bool sixel = false;               // ...and list sixel graphics (attribute 4)
  int width_px = 0, height_px = 0;  // the text area in pixels, when the terminal told
  std::string keys;                 // bytes that were no part of an answer: typed keys
  std::string pending;              // the start of an answer still on its way at the time-out
};

// Takes every complete answer out of bytes into answers. Returns true once the device
// attributes, which a terminal sends last, were found.
bool TakeAnswers(std::string& bytes, TerminalAnswers& answers);

// Splits off the start of an answer at the end of bytes, that has not arrived in full.
std::string TakeIncompleteTail(std::string& bytes);

// Sends the questions to tty_fd and reads keys_fd (the same terminal's input, in raw mode) until
// the device attributes arrive or timeout_ms have passed.
TerminalAnswers AskTerminal(int tty_fd, int keys_fd, int timeout_ms);

}  // namespace host
