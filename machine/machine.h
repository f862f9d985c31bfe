// The emulated PC as the computer running it handles it: the back ends plugged in, power-on, its
// clock, and the folder its files are in.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/back_end.h"

namespace pc {

// The back ends the PC services use from now on. Neither is owned; both must outlive the run.
// Until the first call the PC has neither: no text screen, no keys, nothing shown.
void Install(Console& console, Display& display);

// Emulated nanoseconds since the run began (since the last ResetMachine).
uint64_t EmulatedNanoseconds();

// Power-on state for a new run in this process: adapter, keyboard buffer, clock. The file folder
// is the process's, like its current folder, and stays as it is.
void ResetMachine();

// The folder picture files are opened in; the current folder unless set. The descriptor stays the
// caller's. A file that cannot be opened is reported on standard error, named as the folder is
// shown (shown_as, when given) followed by the file's name.
void SetFileFolder(int dir_fd, std::string_view shown_as = {});

}  // namespace pc
