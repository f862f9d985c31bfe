// One-line messages on standard error for the person running the program: an input that cannot
// be used, and what is done instead. Standard output, which belongs to the program, is never
// touched.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The name in double quotes, with quotes, backslashes and control characters escaped (\n, \t,
// \x1b), so that whatever a name holds, its message stays one line.
std::string Quoted(std::string_view name);

// A value that was not understood (a setting's, an option's), quoted as Quoted quotes it; a long
// one is cut short, "..." after its closing quote, so that a value pasted by mistake, or made to
// flood the terminal, still makes one short line.
inline constexpr size_t kMostValueBytesShown = 40;
std::string QuotedValue(std::string_view value);

// Writes "PROGRAM: text" and a line end to standard error, or keeps it while messages are held.
void Message(std::string_view text);

// The name messages start with: "bandsweep" unless another program carries the machine.
void SetMessageProgram(std::string_view program);

// Messages wait from now on, until ReleaseMessages or the end of the process: while the program
// has the text screen that standard error shows on, the screen's next clearing would take them
// away unseen.
void HoldMessages();

// Writes the messages kept so far, in order, and stops holding them.
void ReleaseMessages();

}  // namespace pc
