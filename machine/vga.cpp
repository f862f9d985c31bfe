#include "machine/vga.h"

#include <cstring>

namespace vga {

uint8_t memory[kWindowBytes];

namespace {

ColourTable colours = DefaultColours();
uint32_t colours_version = 0;
uint8_t write_index = 0;
uint8_t component = 0;  // 0 red, 1 green, 2 blue of the entry at write_index

}  // namespace

const ColourTable& Colours() { return colours; }
uint32_t ColoursVersion() { return colours_version; }

void SetMode(uint8_t mode) {
  if (mode == kGraphicsMode) std::memset(memory, 0, sizeof memory);
  colours = DefaultColours();
  ++colours_version;
  write_index = 0;
  component = 0;
}

void OutPort(uint16_t port, uint8_t value) {
  if (port == kDacWriteIndexPort) {
    write_index = value;
    component = 0;
  } else if (port == kDacDataPort) {
    Rgb6& entry = colours[write_index];
    uint8_t six_bits = value & 0x3F;
    (component == 0 ? entry.r : component == 1 ? entry.g : entry.b) = six_bits;
    ++colours_version;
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
