// The program's run from the text screen back to the text screen.
#pragma once

#include <cstdint>

// The program's entry: banner, key, pictures, one sweep per band, bells, key, text mode.
void TransitionMain(int16_t argc, char** argv);

// Runs the program as a fresh process would: the machine and the globals at their start state.
// The console and display must be installed first.
void RunProgram(int argc, char** argv);

// How many passes the program makes with this band width (1 or more, as RangeFromCommandLine
// gives it): one for each band start 0, range, 2 x range, ... below 256.
int PassCount(int16_t range);

// The band width a command line gives, with its words after the program's path.
int16_t RangeFromCommandLine(int16_t argc, char** argv);
