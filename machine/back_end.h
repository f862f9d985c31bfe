// What the emulated PC needs from the computer it runs on: a console (text screen, standard
// output, typed keys), a display (the graphics screen) and the files it reads (the pictures).
// Back ends implement them; the program's own code never sees them. Every call comes from the
// run's one thread.
//
// A whole run, as the PC services call the back ends:
//
//   Console::ClearScreen, Console::WriteStdout(banner)
//   Display::Progress(kKeyWait)             the first key wait, then
//   Display::WaitKeys                       its key (only while the keyboard buffer is empty)
//   Display::Progress(kLoadProgress)...     pic2.raw into the program's buffer
//   Display::ModeSet(0x13)                  memory cleared, default colours
//   Display::Progress(kLoadProgress)...     pic1.raw onto the screen, its palette set
//   for each pass:
//     Display::Progress(kPassBegins), Display::Progress(kSquareDone) x 320,
//     Display::Progress(kPassEnds)
//   Console::WriteStdout("\a\a\a\a"), then Display::Bells(4, Console::StdoutIsTerminal())
//   Display::Progress(kKeyWait)             the last key wait, then
//   Display::WaitKeys                       its key (only while the keyboard buffer is empty)
//   Display::ModeSet(0x03), Console::TextModeSet
//
// A back end may see less: a missing picture file reports no progress, and a key typed ahead
// answers a wait without Display::WaitKeys (the wait's kKeyWait comes all the same).
//
// The screen: ModeSet, Progress and WaitKeys hand the display the graphics screen (machine/
// screen.h), the one thing of the adapter it shows. It takes the screen (ScreenSource::Take) when
// it shows a frame and only then, since taking it compares the 64,000 bytes with the last; what
// it took stays valid until the next call. The shape it is shown at is in machine/monitor.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "machine/screen.h"

namespace pc {

// The keyboard buffer: keys wait here, in order, until a getch takes them.
using KeyBuffer = std::deque<uint8_t>;

// Something the PC reports to the display, with the emulated time it happened at.
struct Moment {
  enum Kind : uint8_t {
    kLoadProgress,  // bytes of a picture file have arrived; value: how many
    kPassBegins,    // value: the band start
    kSquareDone,    // value: the square's size
    kPassEnds,      // value: the band start
    kKeyWait,       // the program waits for a key; value: the keys already in the buffer
  };
  Kind kind;
  int32_t value;
  uint64_t emulated_ns;  // since the start of the run
};

// Every method is pure, so a back end states what it does with each call, if only nothing.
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

  // Called after the switch back to text mode: the text screen comes back.
  virtual void TextModeSet() = 0;
};

class Display {
 public:
  virtual ~Display() = default;

  // The adapter has switched modes; its memory and colour table are already reset.
  virtual void ModeSet(uint8_t mode, vga::ScreenSource& screen) = 0;

  // Emulated time has moved on. The display may present the screen, and pace the run by sleeping.
  virtual void Progress(const Moment& moment, vga::ScreenSource& screen) = 0;

  // The program wrote count BEL bytes to standard output; heard: it is a terminal, which rings
  // them, so a display with a speaker sounds them too. A recording keeps them either way.
  virtual void Bells(int count, bool heard) = 0;

  // A key wait with an empty buffer: blocks until keys arrive, from the console or the display's
  // own input. Returns false when no key will ever come.
  virtual bool WaitKeys(Console& console, KeyBuffer& keys, vga::ScreenSource& screen) = 0;
};

// A file the host has opened for the PC, read from its start.
class OpenFile {
 public:
  virtual ~OpenFile() = default;

  // Up to size bytes into out, waiting for them while they are still to come: how many arrived;
  // 0 once the file has ended, or a read failed or stalled, after which the PC reads no more.
  virtual size_t Read(uint8_t* out, size_t size) = 0;
};

// The files the PC opens by name: a folder of the computer's, or bytes the host holds.
class Files {
 public:
  virtual ~Files() = default;

  // The file of this name, or null with why it cannot be read in why_not ("it is a folder").
  virtual std::unique_ptr<OpenFile> Open(std::string_view name, std::string& why_not) = 0;

  // The name as the person running the program knows the file: within the folder as it is
  // shown to them.
  virtual std::string Shown(std::string_view name) const = 0;
};

}  // namespace pc
