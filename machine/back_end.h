// The platform behind the PC services: a console (text screen, standard output, typed keys) and a
// display (the graphics screen). Back ends implement these; the program's own code never sees them.
// Every call comes from the run's one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

namespace pc {

// The keyboard buffer: keys wait here, in order, until a getch takes them.
using KeyBuffer = std::deque<uint8_t>;

// Something the platform reports to the display, with the emulated time it happened at.
struct Moment {
  enum Kind : uint8_t {
    kLoadProgress,  // bytes of a picture file have arrived; value: how many
    kPassBegins,    // value: the band start
    kSquareDone,    // value: the square's size
    kPassEnds,      // value: the band start
  };
  Kind kind;
  int32_t value;
  uint64_t emulated_ns;  // since the start of the run
};

class Console {
 public:
  virtual ~Console() = default;

  // Clears the text screen, cursor to the top-left corner.
  virtual void ClearScreen() = 0;

  // Writes to standard output exactly these bytes.
  virtual void WriteStdout(std::string_view bytes) = 0;

  // Whether standard output is the terminal, so the bells are heard.
  virtual bool StdoutIsTerminal() const = 0;

  // Waits up to timeout_ms (negative: without limit) for typed keys and appends them to keys.
  // Returns false once the input has ended and no key will ever come.
  virtual bool WaitKeys(KeyBuffer& keys, int timeout_ms) = 0;

  // The descriptor keys arrive on, for a display that waits on it together with its own events;
  // -1 when there is none.
  virtual int KeyFd() const { return -1; }

  // Called after the switch back to text mode: the text screen comes back.
  virtual void TextModeSet() {}
};

class Display {
 public:
  virtual ~Display() = default;

  // The adapter has switched modes; its memory and colour table are already reset.
  virtual void ModeSet(uint8_t /*mode*/) {}

  // Emulated time has moved on. The display may present the screen, and pace the run by sleeping.
  virtual void Progress(const Moment& /*moment*/) {}

  // BEL bytes reached a terminal's standard output.
  virtual void Bells(int /*count*/) {}

  // A key wait with an empty buffer: blocks until keys arrive, from the console or the display's
  // own input. Returns false when no key will ever come.
  virtual bool WaitKeys(Console& console, KeyBuffer& keys) { return console.WaitKeys(keys, -1); }
};

// The back ends the PC services use from now on. Neither is owned; both must outlive the run.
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
