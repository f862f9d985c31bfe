// The emulated PC as the computer running it handles it: the back ends plugged in, power-on, its
// clock, and the folder its files are in.
#pragma once

#include <cstdint>
#include <span>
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

// Picture files held in memory, for a host with no folder to give (the page's recorder): from now
// on, until SetFileFolder, the PC opens these by name instead, and no other. Each reads as a regular file of its bytes
// would, piece by piece at the same emulated cost. The bytes stay the caller's and must outlive
// the run.
struct MemoryFile {
  std::string_view name;
  std::span<const uint8_t> bytes;
};
void SetFilesInMemory(std::span<const MemoryFile> files);

}  // namespace pc
