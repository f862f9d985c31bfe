// A console whose typed keys arrive on a file descriptor, as the Unix console's do: a display
// waits on it together with its own events (the window's, the terminal's size changes). The PC
// knows nothing of descriptors; only the displays that wait so ask.
#pragma once

#include "machine/back_end.h"

namespace host {

class DescriptorConsole : public pc::Console {
 public:
  // The descriptor keys arrive on; -1 once the input has ended.
  virtual int KeyFd() const = 0;
};

// The descriptor this console's keys arrive on; -1 when it has none.
inline int KeyFdOf(const pc::Console& console) {
  const auto* with_fd = dynamic_cast<const DescriptorConsole*>(&console);
  return with_fd != nullptr ? with_fd->KeyFd() : -1;
}

}  // namespace host
