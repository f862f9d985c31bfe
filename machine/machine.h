// The emulated PC as the computer running it handles it: the back ends plugged in, power-on, its
// clock, and the files it reads.
#pragma once

#include <cstdint>

#include "machine/back_end.h"

namespace pc {

// The back ends the PC services use from now on. Neither is owned; both must outlive the run.
// Until the first call the PC has neither: no text screen, no keys, nothing shown.
void Install(Console& console, Display& display);

// Emulated nanoseconds since the run began (since the last ResetMachine).
uint64_t EmulatedNanoseconds();

// Power-on state for a new run in this process: adapter, keyboard buffer, clock. The files stay
// as they are, like a process's current folder.
void ResetMachine();

// The files the PC opens from now on; not owned, they must outlive the run. Until the first call
// there are none: every file is missing. A file that cannot be opened is reported on standard
// error, named as files.Shown has it.
void UseFiles(Files& files);

}  // namespace pc
