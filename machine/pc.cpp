// The PC services, dispatched to the installed console and display.
#include "machine/pc.h"

#include <algorithm>
#include <string_view>

#include "machine/emulated_cost.h"
#include "machine/machine.h"

namespace pc {
namespace {

// Nothing plugged in, until Install: no text screen, no keys, nothing shown.
class Unplugged final : public Console, public Display {
 public:
  void ClearScreen() override {}
  void WriteStdout(std::string_view) override {}
  bool StdoutIsTerminal() const override { return false; }
  bool WaitKeys(KeyBuffer&, int) override { return false; }
  void TextModeSet() override {}

  void ModeSet(uint8_t, vga::ScreenSource&) override {}
  void Progress(const Moment&, vga::ScreenSource&) override {}
  void Bells(int, bool) override {}
  // Returning false with no keys makes getch return 0 at once, so a run with nothing installed
  // never blocks on a key wait.
  bool WaitKeys(Console&, KeyBuffer&, vga::ScreenSource&) override { return false; }
};

Unplugged unplugged;

// Both start at the one Unplugged object until Install replaces them; ResetMachine leaves the
// installed back ends as they are.
Console* console = &unplugged;
Display* display = &unplugged;
KeyBuffer keys;
uint64_t now_ns = 0;

}  // namespace

void Install(Console& new_console, Display& new_display) {
  console = &new_console;
  display = &new_display;
}

void ResetMachine() {
  vga::Reset();
  keys.clear();
  now_ns = 0;
}

uint64_t EmulatedNanoseconds() { return now_ns; }

void Advance(Moment::Kind kind, int32_t value, uint64_t cost_ns) {
  // The clock moves before the report, so the Moment carries the time the work ends at: a square
  // of size 10 adds 2,000 + 4 * 10 * 1,200 = 50,000 ns.
  now_ns += cost_ns;
  display->Progress({kind, value, now_ns}, vga::AdapterScreen());
}

void clrscr() { console->ClearScreen(); }

void printf(const char* text) {
  const std::string_view bytes(text);
  console->WriteStdout(bytes);
  // Every BEL byte counts, wherever it stands: "\a\a\a\a" gives Bells(4, ...) after the console
  // has written the bytes.
  const auto bells = std::count(bytes.begin(), bytes.end(), '\a');
  if (bells > 0) display->Bells(static_cast<int>(bells), console->StdoutIsTerminal());
}

int getch() {
  // The wait is reported even when a typed-ahead key is already buffered, at zero cost, with the
  // buffer's length as its value.
  Advance(Moment::kKeyWait, static_cast<int32_t>(keys.size()), 0);
  while (keys.empty()) {
    // No key, and none will come: the input has ended.
    if (!display->WaitKeys(*console, keys, vga::AdapterScreen()) && keys.empty()) return 0;
  }
  const int key = keys.front();
  keys.pop_front();
  return key;
}

void SetVideoMode(uint8_t mode) {
  vga::SetMode(mode);
  display->ModeSet(mode, vga::AdapterScreen());
  // The console hears of text mode only after the display has seen the mode set.
  if (mode == vga::kTextMode) console->TextModeSet();
}

void outportb(uint16_t port, uint8_t value) { vga::OutPort(port, value); }

void PassBegins(int16_t band_start) { Advance(Moment::kPassBegins, band_start, 0); }
void SquareDone(int16_t size) { Advance(Moment::kSquareDone, size, SquareCostNs(size)); }
void PassEnds(int16_t band_start) { Advance(Moment::kPassEnds, band_start, 0); }

}  // namespace pc
