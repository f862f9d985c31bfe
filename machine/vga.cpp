/*
 * Keeps the emulated adapter's state in globals: the memory window, the colour table, and the
 * DAC's write index and component counter. OutPort steps the counter through red, green and blue
 * of one entry per three data writes. SetMode and Reset put that state back. The adapter's screen
 * rebuilds its Screen from memory and colours on every Take, so it always shows the latest writes.
 */
#include "machine/vga.h"

#include <cstring>

#include "machine/screen.h"

namespace vga {

uint8_t memory[kWindowBytes];

namespace {

ColourTable colours = DefaultColours();
uint8_t write_index = 0;
uint8_t component = 0;  // 0 red, 1 green, 2 blue of the entry at write_index

class Adapter final : public ScreenSource {
 public:
  const Screen& Take() override {
    screen_.Update(memory, colours);
    return screen_;
  }

 private:
  Screen screen_;
};

Adapter adapter;

}  // namespace

ScreenSource& AdapterScreen() { return adapter; }

const ColourTable& Colours() { return colours; }

void SetMode(uint8_t mode) {
  if (mode == kGraphicsMode) std::memset(memory, 0, sizeof memory);
  colours = DefaultColours();
  write_index = 0;
  component = 0;
}

void OutPort(uint16_t port, uint8_t value) {
  if (port == kDacWriteIndexPort) {
    write_index = value;
    component = 0;
  } else if (port == kDacDataPort) {
    Rgb6& entry = colours[write_index];
    // Only the low six bits are kept, so a written 0x7F is stored as 63.
    uint8_t six_bits = value & 0x3F;
    (component == 0 ? entry.r : component == 1 ? entry.g : entry.b) = six_bits;
    if (++component == 3) {
      component = 0;
      ++write_index;  // 255 wraps to 0 as the DAC's 8-bit index does
    }
  }
}

void Reset() {
  SetMode(kTextMode);
  std::memset(memory, 0, sizeof memory);
}

}  // namespace vga
